#pragma once
// A local moto server (an independent AWS mock) with resources made by a boto3 fixture script,
// for tests that check the scanner against a peer other than our own fake. Tests skip where
// moto or boto3 is absent.
#include <gtest/gtest.h>

#include <memory>

#include "core/json/value.h"
#include "core/providers/aws/checks.h"
#include "tests/support/child_process.h"

namespace veydrin::aws {

using testing::python_has_modules;

// The findings of a check that must have judged everything it saw against the peer.
inline std::vector<WastedResource> judged(CheckResult result) {
  EXPECT_TRUE(result.unjudged.empty()) << unjudged_text(result.unjudged);
  return std::move(result.found);
}

class MotoServer {
 public:
  // Starts the server and runs `fixture_script` (in this folder; none when empty) against it; the
  // script's JSON output becomes ids(). Returns why it cannot run, or "" when it is up.
  std::string start(const std::string& fixture_script) {
    using namespace std::chrono_literals;
    if (!python_has_modules("moto, boto3")) return "moto or boto3 is not installed";
    port_ = testing::free_loopback_port();
    server_ = std::make_unique<testing::BackgroundProcess>(
        std::vector<std::string>{"moto_server", "-H", "127.0.0.1", "-p", std::to_string(port_)});
    if (!server_->started()) return "moto_server cannot be started";
    if (!testing::wait_for_port(port_, 120s)) return "moto_server did not start";
    if (fixture_script.empty()) return "";
    // Appended, not joined with `+` on a temporary, which GCC 12 takes for an overflow.
    std::string script = VEYDRIN_AWS_TEST_DIR;
    script += "/" + fixture_script;
    auto fixture = testing::run_program({"python3", script, endpoint()});
    if (fixture.exit_code != 0) {
      ADD_FAILURE() << fixture.err;
      return "the fixture script failed";
    }
    ids_ = json::parse(fixture.out);
    return "";
  }

  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string id(const char* key) const { return ids_[key].get<std::string>(); }

  Scanner scanner(ScanPolicy policy = {2.0, 5.0, 7}) const {
    AwsSettings settings;
    settings.credentials = net::sign::Credentials{"testing", "testing", ""};
    settings.region = "us-east-1";
    for (const char* prefix : {"ec2", "monitoring", "rds", "elasticloadbalancing", "s3", "logs", "autoscaling"})
      settings.endpoints[prefix] = endpoint();
    return Scanner::create(load_aws_config(settings, env::Environment{}), {}, policy);
  }

 private:
  int port_ = 0;
  std::unique_ptr<testing::BackgroundProcess> server_;
  json::Value ids_;
};

}  // namespace veydrin::aws
