#pragma once
// The inventory routes (accounts, proxies, channels, notification policy) on the real server and
// a real store file. Every fixture puts a canary secret somewhere; when the test ends, no answer
// it received, no line of the log file and no audit row holds the canary, and no file of the
// data folder holds it in clear (the store keeps it protected).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/store_access.h"
#include "app/store/audit_log.h"
#include "core/env/environment.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/temp_dir.h"

namespace veydrin::testing {

inline constexpr std::string_view canary = "CANARYs3cr3tT0ken9f4e";
// The canary as a string, to build bodies and paths with.
inline const std::string canary_text{canary};

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The log goes to the test's own folder (set before the server starts).
struct TestLogFile {
  TempDir dir;
  std::filesystem::path path = dir / "vdn.log";
  TestLogFile() { env::process_environment().set("VDN_LOG_PATH", path.string()); }
  ~TestLogFile() { env::process_environment().unset("VDN_LOG_PATH"); }
};

class InventoryRoutesTest : public ::testing::Test {
 protected:
  explicit InventoryRoutesTest(ApiTestServer::Options options = {}) : server(std::move(options)) {}

  // A request with the token and a JSON body type; its answer is kept for the canary check.
  net::Response call(std::string method, std::string_view path, std::string body = {}) {
    net::Response answer =
        server.send(std::move(method), path, std::move(body),
                    {{"Authorization", "Bearer " + std::string(api_test_token)}, {"Content-Type", "application/json"}});
    answers.push_back(answer.body);
    return answer;
  }
  json::Value call_json(std::string method, std::string_view path, std::string body = {}, int status = 200) {
    const net::Response answer = call(std::move(method), path, std::move(body));
    EXPECT_EQ(answer.status, status) << path << " " << answer.body;
    return json::parse(answer.body);
  }
  std::string error_of(const net::Response& answer) { return json::parse(answer.body).at("error").get<std::string>(); }

  void TearDown() override {
    for (const std::string& body : answers) EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr(canary)));
    EXPECT_THAT(file_bytes(log.path), ::testing::Not(::testing::HasSubstr(canary)));
    for (const store::AuditLog& row : store::get_audit_logs(pool, std::nullopt, std::nullopt, -1, 0)) {
      EXPECT_THAT(row.target + " " + row.details.value_or(""), ::testing::Not(::testing::HasSubstr(canary)));
    }
    for (const auto& file : std::filesystem::directory_iterator(server.data_dir())) {
      if (!file.is_regular_file()) continue;
      EXPECT_THAT(file_bytes(file.path()), ::testing::Not(::testing::HasSubstr(canary))) << file.path();
    }
  }

  TestLogFile log;
  ApiTestServer server;
  store::StorePool pool = base::open_store(server.data_dir() / "vdn_pro.db");
  std::vector<std::string> answers;
};

}  // namespace veydrin::testing
