#pragma once
// The command fixture with what every notification test on a real store needs: a receiver for
// channel deliveries, a TLS report service, the transport pointed at them with short limits, the
// start-up log in the test's folder and an environment overlay of its own.
#include <chrono>
#include <filesystem>

#include "core/env/environment.h"
#include "core/notify/notify_transport.h"
#include "tests/app/store_commands/config_command_fixture.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::notifications::testing {

class NotifyStoreTest : public store_commands::testing::ConfigCommandTest {
 protected:
  NotifyStoreTest() { create_store(); }

  veydrin::testing::FakeHttpServer receiver;
  veydrin::testing::FakeHttpServer report{veydrin::testing::FakeHttpServer::Options{.tls = true}};
  notify::ScopedNotifyTransport transport{
      notify::NotifyTransport{.report_routes = {report.base_url()},
                              .extra_ca_file = report.ca_file().string(),
                              .send_limits = {std::chrono::seconds(1), std::chrono::seconds(2)}}};
  std::filesystem::path log = test_env / "vdn.log";
  store_commands::testing::ScopedVariable log_path{"VDN_LOG_PATH", log.string()};
  env::Environment overlay;
};

}  // namespace veydrin::notifications::testing
