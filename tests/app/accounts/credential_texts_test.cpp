// The credential texts that the account editor's provider forms write (one per provider, the
// fixture written by the UI's own tests) are read back by the back end's table of forms: every
// member the form writes is one the back end reads, and each field comes back with its value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/accounts/credential_forms.h"
#include "app/providers/registry.h"
#include "core/json/value.h"
#include "tests/support/product_figures.h"

namespace veydrin::accounts {
namespace {

json::Value read_fixture() {
  std::ifstream in(std::filesystem::path(VEYDRIN_ACCOUNTS_TEST_DIR) / "ui_credential_texts.json");
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

TEST(CredentialTexts, EveryFormTextReadsBackByItsProvidersForm) {
  const json::Value texts = read_fixture();
  ASSERT_EQ(texts.size(), veydrin::testing::figures::kProviderKeys);
  std::set<std::string> seen;
  for (const auto& row : texts) {
    const std::string provider = row.at("provider").get<std::string>();
    const std::string credentials = row.at("credentials").get<std::string>();
    const json::Value& expected = row.at("expect");
    SCOPED_TRACE(provider);
    seen.insert(provider);
    if (provider == "aws") {  // AWS has rules of its own: a key pair in JSON
      auto value = json::parse(credentials);
      EXPECT_EQ(value.at("key"), expected.at("key"));
      EXPECT_EQ(value.at("secret"), expected.at("secret"));
      EXPECT_EQ(value.at("auth_type"), "access_key");
      continue;
    }
    const auto* form = providers::find_credential_form(provider);
    ASSERT_NE(form, nullptr);
    CredentialFields fields = read_credentials(*form, credentials);
    std::set<std::string> known;
    for (const auto& field : form->fields) {
      known.insert(std::string(field.name));
      auto it = expected.find(std::string(field.name));
      const std::string want = it != expected.end() ? it->get<std::string>() : std::string(field.default_value);
      EXPECT_EQ(fields.get(field.name), want) << field.name;
    }
    for (const auto& [member, value] : expected.items()) EXPECT_TRUE(known.count(member)) << "unread member " << member;
  }
  EXPECT_EQ(seen.size(), veydrin::testing::figures::kProviderKeys);
}

}  // namespace
}  // namespace veydrin::accounts
