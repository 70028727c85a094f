// Every route of the route table against input a caller gets wrong, on the real server over
// HTTP/1.1 (the program's own client) and HTTP/2 (curl with prior knowledge): a method outside
// the path's set is 405 with the path's methods in `Allow`, a GET route reads past a query key
// it does not know, and no answer is a 5xx. Only GET routes run; the local tools are absent.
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
int http2_status(const vt::ApiTestServer& server, const std::string& method, const std::string& path) {
  const auto run = vt::run_program({"curl", "-s", "-o", "/dev/null", "--max-time", "20", "--http2-prior-knowledge",
                                    "-X", method, "-H", "Authorization: Bearer " + std::string(vt::api_test_token),
                                    "-w", "%{http_code}", server.url(path)});
  return std::atoi(run.out.c_str());
}

TEST(RouteContract, BadInputOnEveryRouteIsRefusedWithoutA5xx) {
  vt::ApiTestServer::Options options;
  options.local_tools.run = [](const std::string&, const std::vector<std::string>&, std::chrono::milliseconds) {
    return process::ToolRun{.system_error = "not installed"};
  };
  vt::ApiTestServer server(options);
  ASSERT_TRUE(server.started());
  const bool curl = vt::run_program({"sh", "-c", "command -v curl"}).exit_code == 0;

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
    if (!methods.contains("GET")) continue;
    const long plain = server.send("GET", path).status;
    EXPECT_LT(plain, 500);
    EXPECT_EQ(server.send("GET", path + "?no_such_key=1").status, plain);
    if (curl) EXPECT_EQ(http2_status(server, "GET", path + "?no_such_key=1"), plain);
  }
}

}  // namespace
