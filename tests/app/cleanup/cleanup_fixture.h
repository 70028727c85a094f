#pragma once
// The `confirm_cleanup` command through the real dispatcher on a real store file, with every
// AWS service pointed at one fake endpoint and a private environment overlay.
#include <string>
#include <vector>

#include "app/cleanup/confirm_cleanup.h"
#include "core/json/codec.h"
#include "tests/app/store_commands/command_fixture.h"
#include "tests/support/fake_aws.h"

namespace veydrin::cleanup::testing {

class CleanupTest : public store_commands::testing::CommandTest {
 protected:
  void SetUp() override {
    create_store();
    std::filesystem::create_directories(dir / "home");
    environment.set("HOME", (dir / "home").string());
    CleanupEndpoints endpoints{&environment};
    for (const char* prefix : {"ec2", "elasticloadbalancing", "rds"})
      endpoints.endpoints.set("aws", prefix, aws.base_url());
    install_cleanup_endpoints(std::move(endpoints));
  }
  void TearDown() override { install_cleanup_endpoints({}); }

  // The default chain finds the fake's keys in the environment.
  void use_environment_keys() {
    environment.set("AWS_ACCESS_KEY_ID", veydrin::testing::kFakeAwsAccessKey);
    environment.set("AWS_SECRET_ACCESS_KEY", veydrin::testing::kFakeAwsSecretKey);
  }

  static WastedResource finding(std::string provider, std::string type, std::string id, double cost = 1.0,
                                std::string region = "eu-west-1") {
    return {std::move(id), std::move(provider), std::move(region), std::move(type), "details", cost, "DELETE"};
  }
  Answer cleanup(const std::vector<WastedResource>& findings, bool demo = false) {
    return call("confirm_cleanup",
                R"({"resources":)" + json::to_json(findings) + R"(,"demoMode":)" + (demo ? "true" : "false") + "}");
  }
  // The region and key id of a call's credential scope.
  static std::string scope(const veydrin::testing::FakeAwsCall& call) {
    std::string authorization = call.request.header("Authorization").value_or("");
    auto start = authorization.find("Credential=") + 11;
    auto parts = authorization.substr(start, authorization.find(',') - start);  // key/date/region/service/...
    auto key_end = parts.find('/');
    auto region_start = parts.find('/', key_end + 1) + 1;
    return parts.substr(0, key_end) + " " + parts.substr(region_start, parts.find('/', region_start) - region_start);
  }
  // "Action k=v k=v" for every call, in order, the Version left out.
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    for (const auto& c : aws.calls()) {
      std::string line = c.service + " " + c.action;
      for (const auto& [k, v] : c.params)
        if (k != "Action" && k != "Version") line += " " + k + "=" + v;
      out.push_back(line);
    }
    return out;
  }

  veydrin::testing::FakeAws aws;
  env::Environment environment;
};

}  // namespace veydrin::cleanup::testing
