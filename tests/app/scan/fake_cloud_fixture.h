#pragma once
// A scan fixture whose cloud is one TLS fake on 127.0.0.1: each test routes its provider's
// services to the fake and scripts the answers the provider's description gives.
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/app/scan/scan_fixture.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::scan {

class FakeCloudStepsTest : public ScanFixture {
 protected:
  FakeCloudStepsTest() { endpoints_.extra_ca_file = cloud.ca_file().string(); }

  // Sends the provider's services to the fake.
  void route(std::string_view provider, std::initializer_list<std::string_view> services) {
    for (std::string_view service : services) endpoints_.endpoints.set(provider, service, cloud.base_url());
  }
  void answer(const std::string& path, std::string body, int status = 200) {
    cloud.on("GET", path, testing::FakeResponse::text(status, std::move(body), "application/json"));
  }

  testing::FakeHttpServer cloud{{.tls = true}};
  ScanEndpoints endpoints_;
};

}  // namespace veydrin::scan
