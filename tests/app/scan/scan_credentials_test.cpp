// How a scan reads an account's stored credentials: tokens as the connection test reads them, and
// credentials that must be JSON and are not failing the account with a plain text.
#include <gmock/gmock.h>

#include "app/providers/wiring.h"
#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

// Credentials that must be JSON and are not fail the account with a plain text, never in silence.
TEST_F(RestApiStepsTest, ExoscaleAndOvhCredentialsThatAreNotJsonFailWithAPlainText) {
  save_account("acc-1", "exoscale", "prod", "bare-key");
  save_account("acc-2", "ovh", "prod", "app:sec:con");
  const std::string error = scan_error({}, endpoints_);
  EXPECT_THAT(error, HasSubstr("Exoscale (prod): Invalid Exoscale Credentials"));
  EXPECT_THAT(error, HasSubstr("Invalid OVHcloud Credentials"));
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Exoscale prod: Credential validation failed. Skipping account.",
                                      "OVHcloud prod: Credential validation failed. Skipping account."}));
  EXPECT_EQ(api.request_count(), 0u);
}

TEST(RestCloudSteps, TokensAreReadAsTheConnectionTestReadsThem) {
  struct Case {
    const char* key;
    const char* credentials;
    const char* token;
  };
  const std::vector<Case> cases = {
      {"digitalocean", "tok", "tok"},
      {"digitalocean", " tok\n", " tok\n"},
      {"linode", R"({"token":"tok"})", "tok"},
      {"linode", " tok\n", "tok"},
      {"akamai", R"({"token":" tok "})", " tok "},
      {"vultr", R"({"api_key":"key"})", "key"},
      {"vultr", "key", "key"},
      {"hetzner", " tok\n", " tok\n"},
      {"hetzner", R"({"token":"tok"})", R"({"token":"tok"})"},
      {"ionos", " tok\n", " tok\n"},
      {"ionos", R"({"token":" tok","endpoint":"e"})", " tok"},
      {"scaleway", R"({"token":"tok","zones":["a"]})", "tok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(providers::scan_token(c.key, c.credentials), c.token) << c.key << " " << c.credentials;
}

}  // namespace
}  // namespace veydrin::scan
