// Every route of the route table against input a caller gets wrong, on the real server over
// HTTP/1.1 (the program's own client) and HTTP/2 (curl with prior knowledge): a method outside
// the path's set is 405 with the path's methods in `Allow`, a body of the wrong type or past the
// limit is refused, a GET route reads past a query key it does not know, and no answer is a 5xx.
// The local tools are absent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/api/route_table.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/child_process.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;

// The pattern with every parameter given a value no stored record has.
std::string concrete_path(std::string_view pattern) {
  std::string path;
  std::size_t at = 0;
  while (at < pattern.size()) {
    if (pattern[at] == ':') {
      path += "0";
      at = std::min(pattern.find('/', at), pattern.size());
    } else {
      path += pattern[at++];
    }
  }
  return path;
}

// curl's status of one call over HTTP/2 with prior knowledge.
int http2_status(const vt::ApiTestServer& server, const std::string& method, const std::string& path,
                 std::vector<std::string> extra = {}) {
  std::vector<std::string> argv{"curl",
                                "-s",
                                "-o",
                                "/dev/null",
                                "--max-time",
                                "20",
                                "--http2-prior-knowledge",
                                "-X",
                                method,
                                "-H",
                                "Authorization: Bearer " + std::string(vt::api_test_token),
                                "-w",
                                "%{http_code}"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(server.url(path));
  return std::atoi(vt::run_program(argv).out.c_str());
}

// Routes whose body is optional and that start work (a scan, a delivery, a probe) when it is
// left out: they are not sent bad bodies here.
bool starts_work_without_a_body(std::string_view pattern) {
  for (std::string_view end : {"/scan", "/scans", "/run-scan", "/test", "/run-now"}) {
    if (pattern.ends_with(end)) return true;
  }
  return false;
}

TEST(RouteContract, BadInputOnEveryRouteIsRefusedWithoutA5xx) {
  vt::ApiTestServer::Options options;
  options.local_tools.run = [](const std::string&, const std::vector<std::string>&, std::chrono::milliseconds) {
    return process::ToolRun{.system_error = "not installed"};
  };
  vt::ApiTestServer server(options);
  ASSERT_TRUE(server.started());
  const bool curl = vt::run_program({"sh", "-c", "command -v curl"}).exit_code == 0;
  const std::string token(vt::api_test_token);
  std::size_t bodies_refused = 0;

  std::map<std::string, std::set<std::string>> methods_of;  // pattern -> its methods
  for (const api::RouteRow& row : api::route_table()) methods_of[std::string(row.pattern)].emplace(row.method);

  for (const auto& [pattern, methods] : methods_of) {
    const std::string path = concrete_path(pattern);
    SCOPED_TRACE(pattern);
    for (const char* wrong : {"PUT", "TRACE"}) {
      if (methods.contains(wrong)) continue;
      const auto answer = server.send(wrong, path);
      EXPECT_EQ(answer.status, 405) << wrong;
      const std::string allow = answer.header("allow").value_or("");
      for (const std::string& method : methods) EXPECT_THAT(allow, ::testing::HasSubstr(method)) << wrong;
      if (curl) EXPECT_EQ(http2_status(server, wrong, path), 405) << wrong;
    }
    // A body that is not JSON, and one past the limit, are refused before anything is done.
    for (const std::string& method : methods) {
      if ((method != "POST" && method != "PATCH") || starts_work_without_a_body(pattern)) continue;
      SCOPED_TRACE(method);
      const auto wrong_type = server.send(method, path, "{}", {{"Authorization", "Bearer " + token}});
      EXPECT_TRUE(wrong_type.status >= 400 && wrong_type.status < 500) << wrong_type.status;
      const auto too_large = server.send(method, path, "{" + std::string(70'000, ' ') + "}",
                                         {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
      EXPECT_TRUE(too_large.status == 413 || too_large.status == 404) << too_large.status;
      ++bodies_refused;
      if (curl) {
        const int h2 = http2_status(server, method, path, {"-H", "Content-Type: text/plain", "--data-binary", "{}"});
        EXPECT_EQ(h2, wrong_type.status);
      }
    }
    if (!methods.contains("GET")) continue;
    const long plain = server.send("GET", path).status;
    EXPECT_LT(plain, 500);
    EXPECT_EQ(server.send("GET", path + "?no_such_key=1").status, plain);
    if (curl) EXPECT_EQ(http2_status(server, "GET", path + "?no_such_key=1"), plain);
  }
  EXPECT_GE(bodies_refused, 20u);  // the routes that take a body were reached
}

}  // namespace
