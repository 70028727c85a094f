// The settings routes on the real server over a real SQLite file: views of odd stored texts,
// changes checked whole before one transaction writes them, and what the scan then reads.
#include "app/api/settings_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/base/store_access.h"
#include "app/jobs/scan_thresholds.h"
#include "app/store/settings.h"
#include "app/store/sqlite.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;
using ::testing::Not;

struct SettingsRoutesTest : ::testing::Test {
  vt::ApiTestServer server;
  store::StorePool pool = base::open_store(server.data_dir() / "vdn_pro.db");

  net::Response get(std::string_view path) { return server.send("GET", path); }
  net::Response patch(std::string_view path, std::string body) {
    return server.send("PATCH", path, std::move(body), vt::api_json_headers);
  }
  void store(std::string_view key, std::string_view value) { store::save_setting(pool, key, value); }
  // The raw rows, as the file holds them.
  std::string settings_table() {
    auto connection = pool.acquire();
    store::sql::Statement select(*connection, "SELECT key, value FROM settings ORDER BY key");
    std::string rows;
    while (select.step()) rows += select.get<std::string>("key") + "=" + select.get<std::string>("value") + "\n";
    return rows;
  }
  std::string stored(std::string_view key) { return store::get_setting(pool, key); }
};

struct ViewCase {
  std::vector<std::pair<std::string, std::string>> stored;
  std::string path;
  std::string body;
};

TEST_F(SettingsRoutesTest, ViewsReadOddStoredTextsWithTheirFallbacks) {
  // The port the server was started with (the test asks for any free one).
  const std::string port = std::to_string(server.state().port);
  const std::vector<ViewCase> cases{
      {{}, "/v1/settings/general", R"({"api_timeout_seconds":10,"currency":"USD","notification_trigger_mode":""})"},
      {{{"currency", " eur "}, {"api_timeout", "0"}, {"notification_trigger_mode", "Waste_Only "}},
       "/v1/settings/general",
       R"({"api_timeout_seconds":0,"currency":"eur","notification_trigger_mode":"Waste_Only "})"},
      {{{"currency", "  "}, {"api_timeout", "30 "}},
       "/v1/settings/general",
       R"({"api_timeout_seconds":10,"currency":"USD","notification_trigger_mode":""})"},
      {{{"api_timeout", "-5"}},
       "/v1/settings/general",
       R"({"api_timeout_seconds":10,"currency":"USD","notification_trigger_mode":""})"},
      {{{"api_timeout", "+45"}},
       "/v1/settings/general",
       R"({"api_timeout_seconds":45,"currency":"USD","notification_trigger_mode":""})"},
      {{{"api_bind_host", " LOCALHOST "},
        {"api_port", "+8080"},
        {"proxy_mode", " Custom "},
        {"proxy_url", " http://user:pw@198.51.100.7:3128/path "}},
       "/v1/settings/network",
       R"({"api_bind_host":"LOCALHOST","api_port":8080,"api_tls_enabled":false,"proxy_mode":"custom",)"
       R"("proxy_url_masked":"http://198.51.100.7:3128"})"},
      {{{"api_bind_host", "0.0.0.0"},
        {"api_port", " 9123"},
        {"proxy_mode", "system"},
        {"proxy_url", "http://198.51.100.7:3128"}},
       "/v1/settings/network",
       R"({"api_bind_host":"0.0.0.0","api_port":)" + port +
           R"(,"api_tls_enabled":true,"proxy_mode":"system","proxy_url_masked":null})"},
      {{{"api_bind_host", ""}, {"api_port", "70000"}, {"api_tls_enabled", " On "}, {"proxy_mode", "socks"}},
       "/v1/settings/network",
       R"({"api_bind_host":"","api_port":)" + port +
           R"(,"api_tls_enabled":true,"proxy_mode":"none","proxy_url_masked":null})"},
      {{{"api_bind_host", "::1"}, {"api_port", "0"}, {"api_tls_enabled", "no"}},
       "/v1/settings/network",
       R"({"api_bind_host":"::1","api_port":0,"api_tls_enabled":false,"proxy_mode":"none","proxy_url_masked":null})"},
      {{},
       "/v1/settings/scan-policy",
       R"({"global":{"cpu_percent":2.0,"lookback_days":7,"network_mb":5.0},"provider_policies":{}})"},
      {{{"policy_cpu_percent", "NaN"},
        {"policy_net_mb", "1e1"},
        {"policy_days", "7.5"},
        {"provider_policies", "[1,2]"}},
       "/v1/settings/scan-policy",
       R"({"global":{"cpu_percent":null,"lookback_days":7,"network_mb":10.0},"provider_policies":[1,2]})"},
      {{{"policy_cpu_percent", " 3"}, {"policy_net_mb", "7.5"}, {"policy_days", "-3"}, {"provider_policies", "{x"}},
       "/v1/settings/scan-policy",
       R"({"global":{"cpu_percent":2.0,"lookback_days":-3,"network_mb":7.5},"provider_policies":{}})"},
      {{{"provider_policies", R"({"b":{"cpu":"1"},"a":null})"}},
       "/v1/settings/scan-policy",
       R"({"global":{"cpu_percent":2.0,"lookback_days":7,"network_mb":5.0},"provider_policies":{"a":null,"b":{"cpu":"1"}}})"},
  };
  for (const ViewCase& c : cases) {
    pool.acquire()->exec("DELETE FROM settings");
    for (const auto& [key, value] : c.stored) store(key, value);
    const auto answer = get(c.path);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.body) << c.path;
  }
}

TEST_F(SettingsRoutesTest, AViewFallsBackWhenAReadFailsAndAChangeThatNeedsItWritesNothing) {
  store("proxy_mode", "custom");
  // A protected value that does not decrypt: the read fails.
  pool.acquire()->exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('proxy_url', 'vdnsec1:AAAA')");
  const auto view = get("/v1/settings/network");
  EXPECT_EQ(view.status, 200);
  EXPECT_THAT(view.body, HasSubstr(R"("proxy_mode":"custom","proxy_url_masked":null)"));

  const std::string before = settings_table();
  const auto refused = patch("/v1/settings/network", R"({"api_port":9200})");
  EXPECT_EQ(refused.status, 500);
  EXPECT_THAT(refused.body, HasSubstr(R"({"error":")"));
  EXPECT_EQ(settings_table(), before);
  // A new URL does not need the stored one.
  EXPECT_EQ(patch("/v1/settings/network", R"({"proxy_url":"http://198.51.100.7:8080","api_port":9200})").status, 200);
  EXPECT_EQ(stored("proxy_url"), "http://198.51.100.7:8080");
}

struct ChangeCase {
  std::string path;
  std::string body;
  int status;
  std::string answer;  // exact, or a part of it for 422
};

TEST_F(SettingsRoutesTest, RefusedChangesLeaveTheTableAsItWas) {
  store("currency", "GBP");
  store("proxy_mode", "none");
  store("policy_cpu_percent", "4");
  const std::vector<ChangeCase> cases{
      {"/v1/settings/general", "{}", 400, R"({"error":"At least one settings field must be provided."})"},
      {"/v1/settings/general", R"({"currency":null})", 400,
       R"({"error":"At least one settings field must be provided."})"},
      {"/v1/settings/general", R"({"currency":"eur","api_timeout_seconds":0})", 400,
       R"({"error":"api_timeout_seconds must be between 1 and 600."})"},
      {"/v1/settings/general", R"({"api_timeout_seconds":601})", 400,
       R"({"error":"api_timeout_seconds must be between 1 and 600."})"},
      {"/v1/settings/general", R"({"currency":"ABCDEFGHI"})", 400, R"({"error":"currency must be 1-8 characters."})"},
      {"/v1/settings/general", R"({"currency":"   "})", 400, R"({"error":"currency must be 1-8 characters."})"},
      {"/v1/settings/general", R"({"currency":"eur","notification_trigger_mode":"waste_found"})", 400,
       R"({"error":"notification_trigger_mode must be scan_complete or waste_only."})"},
      {"/v1/settings/general", R"({"api_timeout_seconds":-1})", 422, "expected u64"},
      {"/v1/settings/network", R"({"proxy_mode":"socks","proxy_url":"http://198.51.100.7:1"})", 400,
       R"({"error":"proxy_mode must be none, system or custom."})"},
      {"/v1/settings/network", R"({"proxy_mode":"custom","api_port":9200})", 400,
       R"({"error":"proxy_url is required when proxy_mode=custom."})"},
      {"/v1/settings/network", R"({"proxy_mode":"system","api_bind_host":"198.51.100.7","api_port":0})", 400,
       R"({"error":"api_port must be between 1 and 65535."})"},
      {"/v1/settings/network", R"({"api_bind_host":"   "})", 400, R"({"error":"api_bind_host cannot be empty."})"},
      {"/v1/settings/network", R"({"api_port":65536})", 422, "expected u16"},
      {"/v1/settings/network", R"({"api_port":"9123"})", 422, "invalid type"},
      {"/v1/settings/network", R"({"api_tls_enabled":"yes"})", 422, "invalid type"},
      {"/v1/settings/network", "[null,null,null,null,null]", 400,
       R"({"error":"At least one settings field must be provided."})"},
      {"/v1/settings/scan-policy", R"({"global":null,"provider_policies":null})", 400,
       R"({"error":"At least one settings field must be provided."})"},
      {"/v1/settings/scan-policy", R"({"global":{"cpu_percent":2,"network_mb":-0.5}})", 400,
       R"({"error":"global.network_mb must be >= 0."})"},
      {"/v1/settings/scan-policy", R"({"global":{"cpu_percent":0}})", 400,
       R"({"error":"global.cpu_percent must be > 0."})"},
      {"/v1/settings/scan-policy", R"({"global":{"lookback_days":0}})", 400,
       R"({"error":"global.lookback_days must be > 0."})"},
      {"/v1/settings/scan-policy", R"({"global":{"cpu_percent":3},"provider_policies":[1]})", 400,
       R"({"error":"provider_policies must be a JSON object."})"},
      {"/v1/settings/scan-policy", R"({"provider_policies":"x"})", 400,
       R"({"error":"provider_policies must be a JSON object."})"},
      {"/v1/settings/scan-policy", R"({"global":{"lookback_days":7.5}})", 422, "expected i64"},
  };
  for (const char* entry : {R"("aws")", R"({"cpu":"abc"})", R"({"net":true})", R"({"days":7.5})", R"({"days":"7.5"})",
                            R"({"cpu":[1]})", R"({"days":9223372036854775808})"}) {
    const auto answer = patch("/v1/settings/scan-policy",
                              R"({"global":{"cpu_percent":3},"provider_policies":{"aws":)" + std::string(entry) + "}}");
    EXPECT_EQ(answer.status, 400) << entry;
    EXPECT_EQ(answer.body, R"({"error":"provider_policies entries must hold cpu, net and days as numbers."})") << entry;
  }
  const std::string before = settings_table();
  for (const ChangeCase& c : cases) {
    const auto answer = patch(c.path, c.body);
    EXPECT_EQ(answer.status, c.status) << c.body;
    if (c.status == 422) {
      EXPECT_THAT(answer.body, HasSubstr(c.answer)) << c.body;
    } else {
      EXPECT_EQ(answer.body, c.answer) << c.body;
    }
    EXPECT_EQ(settings_table(), before) << c.body;
  }
}

TEST_F(SettingsRoutesTest, ChangesStoreTheirNormalFormsAndAnswerTheViewReadBack) {
  const std::vector<ChangeCase> cases{
      {"/v1/settings/general",
       R"({"currency":" eur ","api_timeout_seconds":600,"notification_trigger_mode":" SCAN_COMPLETE "})", 200,
       R"({"api_timeout_seconds":600,"currency":"EUR","notification_trigger_mode":"scan_complete"})"},
      {"/v1/settings/general", R"(["chf"])", 200,
       R"({"api_timeout_seconds":600,"currency":"CHF","notification_trigger_mode":"scan_complete"})"},
      {"/v1/settings/network",
       R"({"proxy_mode":" Custom ","proxy_url":" http://user:secret@198.51.100.7:3128/p ","api_tls_enabled":false})",
       200,
       R"({"api_bind_host":"","api_port":)" + std::to_string(server.state().port) +
           R"(,"api_tls_enabled":false,"proxy_mode":"custom","proxy_url_masked":"http://198.51.100.7:3128"})"},
      {"/v1/settings/scan-policy",
       R"({"global":{"cpu_percent":2,"network_mb":0,"lookback_days":14},)"
       R"("provider_policies":{"gcp":{"cpu":1e-7,"days":3,"zone":" x "},"aws":{"cpu":1.5,"net":"2.25","days":"+9"}}})",
       200,
       R"({"global":{"cpu_percent":2.0,"lookback_days":14,"network_mb":0.0},"provider_policies":)"
       R"({"aws":{"cpu":"1.5","days":"+9","net":"2.25"},"gcp":{"cpu":"0.0000001","days":"3","zone":" x "}}})"},
      {"/v1/settings/scan-policy", R"({"global":{}})", 200,
       R"({"global":{"cpu_percent":2.0,"lookback_days":14,"network_mb":0.0},"provider_policies":)"
       R"({"aws":{"cpu":"1.5","days":"+9","net":"2.25"},"gcp":{"cpu":"0.0000001","days":"3","zone":" x "}}})"},
  };
  for (const ChangeCase& c : cases) {
    const auto answer = patch(c.path, c.body);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(answer.body, c.answer) << c.body;
    EXPECT_EQ(get(c.path).body, c.answer) << c.path;
  }
  EXPECT_EQ(stored("currency"), "CHF");
  EXPECT_EQ(stored("api_timeout"), "600");
  EXPECT_EQ(stored("notification_trigger_mode"), "scan_complete");
  EXPECT_EQ(stored("proxy_mode"), "custom");
  EXPECT_EQ(stored("proxy_url"), "http://user:secret@198.51.100.7:3128/p");
  EXPECT_EQ(stored("api_tls_enabled"), "0");
  EXPECT_EQ(stored("policy_cpu_percent"), "2");
  EXPECT_EQ(stored("policy_net_mb"), "0");
  EXPECT_EQ(stored("policy_days"), "14");
  EXPECT_EQ(stored("provider_policies"),
            R"({"aws":{"cpu":"1.5","days":"+9","net":"2.25"},"gcp":{"cpu":"0.0000001","days":"3","zone":" x "}})");
  // The URL's password never appears in the file or an answer.
  EXPECT_THAT(settings_table(), Not(HasSubstr("secret")));
  EXPECT_THAT(get("/v1/mcp/tools/settings").body, Not(HasSubstr("secret")));

  // What the next scan reads of the stored texts.
  const auto thresholds = jobs::ScanThresholds::read(pool);
  const ScanPolicy aws = thresholds.resolve_account_scan_policy("aws", std::nullopt);
  EXPECT_EQ(aws.cpu_percent, 1.5);
  EXPECT_EQ(aws.network_mb, 2.25);
  EXPECT_EQ(aws.lookback_days, 9);
  EXPECT_EQ(thresholds.resolve_account_scan_policy("gcp", std::nullopt).cpu_percent, 1e-7);
  EXPECT_EQ(thresholds.resolve_account_scan_policy("azure", std::nullopt).lookback_days, 14);
}

TEST_F(SettingsRoutesTest, ProxyUrlGoesWithModesOtherThanCustom) {
  store("proxy_mode", "none");
  store("proxy_url", "http://198.51.100.7:3128");
  EXPECT_EQ(patch("/v1/settings/network", R"({"api_port":9200})").status, 200);
  EXPECT_EQ(stored("proxy_url"), "http://198.51.100.7:3128");  // neither proxy member given: kept
  EXPECT_EQ(patch("/v1/settings/network", R"({"proxy_url":"http://198.51.100.8:1"})").status, 200);
  EXPECT_EQ(stored("proxy_url"), "");
  EXPECT_EQ(stored("api_port"), "9200");
  // The server keeps the address it was started with: the free port it bound for port 0.
  EXPECT_NE(server.port(), 0);
  EXPECT_THAT(get("/status").body, HasSubstr("\"listen_port\":" + std::to_string(server.port()) + ","));
}

}  // namespace
