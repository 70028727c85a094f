// The fake answers as linodego (v2.5) describes the Linode API v4 that serves Akamai accounts.
#include "core/providers/akamai/akamai_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::akamai {
namespace {

using testing::api_options;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::serve;

std::string auth_failure(const AkamaiScanner& scanner) {
  return failure_of([&] {
    scanner.check_auth();
    return std::vector<WastedResource>{};
  });
}

TEST(AkamaiScanner, CheckAuthSendsTheTrimmedTokenAndJudgesTheStatus) {
  for (int status : {200, 204, 299}) {
    FakeHttpServer server;
    server.on("GET", "/v4/profile", json_answer("", status));
    EXPECT_NO_THROW(AkamaiScanner("  tok\n", api_options(server)).check_auth()) << status;
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer tok");
  }
  for (int status : {300, 401, 403, 500}) {
    FakeHttpServer server;
    server.on("GET", "/v4/profile", json_answer("{}", status));
    EXPECT_EQ(auth_failure(AkamaiScanner("tok", api_options(server))),
              "Akamai authentication failed (status " + std::to_string(status) + ")");
  }
  FakeHttpServer server;
  EXPECT_EQ(auth_failure(AkamaiScanner(" \t\n", api_options(server))), "Akamai API token is required");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(AkamaiScanner, NormalizeProviderRenamesProviderAndLinodeInTypesOnly) {
  struct Case {
    std::string provider, type, expected_type;
  };
  const std::vector<Case> cases = {
      {"Linode", "Linode Instance", "Akamai Instance"}, {"Linode", "LinodeLinode", "AkamaiAkamai"},
      {"Linode", "linode volume", "linode volume"},     {"Other", "Volume", "Volume"},
      {"Linode", "NodeBalancer", "NodeBalancer"},
  };
  for (const auto& c : cases) {
    WastedResource in{"7", c.provider, "r", c.type, "Linode details", 1.5, "DELETE"};
    auto out = AkamaiScanner::normalize_provider({in});
    WastedResource expected{"7", "Akamai", "r", c.expected_type, "Linode details", 1.5, "DELETE"};
    EXPECT_EQ(out, std::vector<WastedResource>{expected}) << c.type;
  }
  EXPECT_TRUE(AkamaiScanner::normalize_provider({}).empty());
}

TEST(AkamaiScanner, ChecksRunTheLinodeChecksAndPassTheirErrorsOnUnchanged) {
  FakeHttpServer server;
  serve(server, "/v4/linode/instances",
        R"({"data":[{"id":9,"label":"x","status":"offline","region":"r","specs":{"disk":1,"memory":1024}}]})");
  // The locks are read on v4beta, which the Akamai accounts are served by too.
  serve(server, "/v4beta/linode/instances",
        R"({"data":[{"id":9,"label":"x","status":"offline","region":"r","specs":{"disk":1,"memory":1024},
                     "locks":[]}]})");
  AkamaiScanner scanner(" tok ", api_options(server));
  std::vector<WastedResource> expected{{"9", "Akamai", "r", "Akamai Instance", "Stopped: x", 5.0, "DELETE"}};
  EXPECT_EQ(scanner.scan_instances().found, expected);
  EXPECT_EQ(failure_of([&] { return scanner.scan_volumes(); }),
            failure_of([&] { return scanner.inner().scan_volumes(); }));
  EXPECT_EQ(failure_of([&] { return scanner.scan_volumes(); }).rfind("Linode API /v4/volumes failed (404)", 0), 0u);
  EXPECT_EQ(scanner.scan(), expected);  // the other six fail and add nothing
}

}  // namespace
}  // namespace veydrin::akamai
