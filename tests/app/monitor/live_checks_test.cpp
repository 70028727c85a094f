// Building a connected account's scanner from its stored credentials, through a fake scanner
// factory per credential form, and the order in which its live checks run and add rows.
#include "app/monitor/live_checks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veydrin::monitor {
namespace {

using Values = std::vector<std::string>;

// Records what each constructor received; the scanner itself runs no check.
struct FakeFactory {
  std::vector<std::pair<std::string, Values>> built;

  MonitorProvider row(std::string key, CredentialForm form, std::vector<CredentialMember> members) {
    return {form, std::move(members), [this, key](const Values& values, const LiveCheckContext&) -> LiveScanner {
              if (key == "gcp" && values.at(0).find("private_key") == std::string::npos)
                throw std::runtime_error("not a service-account key");
              built.emplace_back(key, values);
              return [](LiveCheckRun&) {};
            }};
  }

  MonitorProviderTable table() {
    return {
        {"azure", row("azure", CredentialForm::azure_record,
                      {{"subscription_id"}, {"tenant_id"}, {"client_id"}, {"client_secret"}})},
        {"gcp", row("gcp", CredentialForm::key_file, {})},
        {"wasabi",
         row("wasabi", CredentialForm::json, {{"access_key"}, {"secret_key"}, {"region", "us-east-1"}, {"endpoint"}})},
        {"digitalocean", row("digitalocean", CredentialForm::json_or_token, {{"token"}})},
        {"vultr", row("vultr", CredentialForm::json_or_token, {{"api_key"}})},
        {"scaleway", row("scaleway", CredentialForm::json_or_token, {{"token"}, {"zones"}})},
        {"hetzner", row("hetzner", CredentialForm::token, {{"token"}})},
        {"upcloud", row("upcloud", CredentialForm::json_or_password, {{"username"}, {"password"}, {"endpoint"}})},
    };
  }
};

TEST(LiveChecksTest, EachCredentialFormReachesTheConstructor) {
  const std::string gcp_key = R"({"project_id":"p","private_key":"k","client_email":"e","token_uri":"t"})";
  struct Case {
    const char* provider;
    std::string credentials;
    std::optional<Values> built;  // nullopt: the account is skipped
  } cases[] = {
      // Azure record: all four members are texts; others are ignored.
      {"azure", R"({"subscription_id":"s","tenant_id":"t","client_id":"c","client_secret":"x","name":"n"})",
       Values{"s", "t", "c", "x"}},
      {"azure", R"({"subscription_id":"s","tenant_id":"t","client_id":"c"})", std::nullopt},
      {"azure", R"({"subscription_id":"s","tenant_id":"t","client_id":"c","client_secret":5})", std::nullopt},
      {"azure", "not json", std::nullopt},
      // Key file: the whole text; the constructor's refusal skips.
      {"gcp", gcp_key, Values{gcp_key}},
      {"gcp", "{}", std::nullopt},
      // JSON: member rule with defaults; text that is not JSON skips.
      {"wasabi", R"({"access_key":"a","secret_key":"s"})", Values{"a", "s", "us-east-1", ""}},
      {"wasabi", R"({"access_key":"a","secret_key":"s","region":7})", Values{"a", "s", "us-east-1", ""}},
      {"wasabi", R"({"access_key":" a ","region":""})", Values{" a ", "", "", ""}},
      {"wasabi", "[1,2]", Values{"", "", "us-east-1", ""}},
      {"wasabi", "access_key=a", std::nullopt},
      {"wasabi", R"({"access_key":"a"} x)", std::nullopt},
      // JSON or token: a member keeps its blanks, plain text is trimmed, the token is required.
      {"digitalocean", R"({"token":" t "})", Values{" t "}},
      {"digitalocean", "  dop_v1_abc \n", Values{"dop_v1_abc"}},
      {"digitalocean", R"({"token":""})", std::nullopt},
      {"digitalocean", R"({"key":"t"})", std::nullopt},
      {"digitalocean", "12345", std::nullopt},  // reads as a JSON number: no member
      {"vultr", R"({"token":"t"})", std::nullopt},
      {"scaleway", R"({"token":"t","zones":["fr-par-1"]})", Values{"t", ""}},
      {"scaleway", R"({"token":"t","zones":"fr-par-1, nl-ams-1"})", Values{"t", "fr-par-1, nl-ams-1"}},
      // Token: the trimmed text, never JSON.
      {"hetzner", R"( {"token":"t"} )", Values{R"({"token":"t"})"}},
      {"hetzner", " \n ", std::nullopt},
      // JSON or password: "user:password" split at the first colon; the user is required.
      {"upcloud", " admin:pa:ss ", Values{"admin", "pa:ss", ""}},
      {"upcloud", "admin", Values{"admin", "", ""}},
      {"upcloud", ":secret", std::nullopt},
      {"upcloud", R"({"username":"u","password":"p","endpoint":"e"})", Values{"u", "p", "e"}},
      // Keys outside the table, other spellings included, keep only their account row.
      {"Azure", R"({"subscription_id":"s","tenant_id":"t","client_id":"c","client_secret":"x"})", std::nullopt},
      {"aws", R"({"key":"k","secret":"s"})", std::nullopt},
      {" hetzner", "token", std::nullopt},
  };
  for (const auto& c : cases) {
    FakeFactory factory;
    const auto table = factory.table();
    store::CloudProfile account{"id-1", c.provider, "n", c.credentials};
    auto scanner = build_monitor_scanner(table, account, {});
    EXPECT_EQ(scanner.has_value(), c.built.has_value()) << c.provider << " " << c.credentials;
    if (c.built && scanner) {
      ASSERT_EQ(factory.built.size(), 1u);
      EXPECT_EQ(factory.built[0].second, *c.built) << c.provider << " " << c.credentials;
    }
  }
}

std::vector<WastedResource> findings(std::initializer_list<const char*> ids) {
  std::vector<WastedResource> out;
  for (const char* id : ids) out.push_back({id, "x", "r", "Disk", "d", 1.0, "DELETE"});
  return out;
}

TEST(LiveChecksTest, ChecksRunInOrderAndFailuresCostOnlyTheirRows) {
  store::CloudProfile account{"acc", "minio", "n", "{}"};
  MonitorRows rows;
  LiveScanner scanner = [](LiveCheckRun& run) {
    run.check([] { return findings({"empty-and-no-lifecycle"}); });
    run.check([]() -> std::vector<WastedResource> { throw std::runtime_error("refused"); });
    run.check([] { return findings({}); });
    run.check([] { return findings({"empty-and-no-lifecycle", "other"}); });
  };
  run_live_checks(account, "MinIO (S3-Compatible)", scanner, 50, rows);
  std::vector<std::string> ids;
  for (const auto& r : rows.rows) ids.push_back(r.id + " " + r.source.value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"empty-and-no-lifecycle minio_live", "empty-and-no-lifecycle#2 minio_live",
                                           "other minio_live"}));
}

// The gcp sequence: disks, then the locations, then one recommendation call per location.
LiveScanner gcp_like(bool list_fails, std::vector<std::string> locations, std::string failing_location) {
  return [=](LiveCheckRun& run) {
    run.check([] { return findings({"disk-1"}); });
    if (list_fails) throw std::runtime_error("locations refused");
    for (const auto& location : locations)
      run.check([&]() -> std::vector<WastedResource> {
        if (location == failing_location) throw std::runtime_error("refused");
        return findings({("rec-" + location).c_str()});
      });
  };
}

TEST(LiveChecksTest, LocationLoopOfGcp) {
  struct Case {
    bool list_fails;
    std::vector<std::string> locations;
    std::string failing;
    std::vector<std::string> ids;
  } cases[] = {
      {false,
       {"asia-east1", "europe-west1", "us-central1"},
       "europe-west1",
       {"disk-1", "rec-asia-east1", "rec-us-central1"}},
      {true, {"asia-east1"}, "", {"disk-1"}},
      {false, {}, "", {"disk-1"}},
  };
  store::CloudProfile account{"g", "gcp", "n", "{}"};
  for (const auto& c : cases) {
    MonitorRows rows;
    run_live_checks(account, "Google Cloud (GCP)", gcp_like(c.list_fails, c.locations, c.failing), 9, rows);
    std::vector<std::string> ids;
    for (const auto& r : rows.rows) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids);
  }
}

}  // namespace
}  // namespace veydrin::monitor
