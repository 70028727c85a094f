// Every route of the route table on the real server over HTTP/1.1 (the program's own client) and
// HTTP/2 (curl with prior knowledge). Against input a caller gets wrong: a method outside the
// path's set is 405 with the path's methods in `Allow`, a body of the wrong type or past the limit
// is refused, a GET route reads past a query key it does not know, and no answer is a 5xx. With a
// case per route: a valid call answers its status with the members of its answer, and a body of
// the wrong content type, with a member of the wrong type or without a required member gets the
// readers' plain-text refusal or the route's own. Nothing leaves 127.0.0.1: deliveries and probes
// go to a fake receiver, scans have no accounts, and the local tools are absent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/api/route_table.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_http_server.h"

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

// One call's status and body.
struct CallAnswer {
  int status = 0;
  std::string body;
};
CallAnswer http2_call(const vt::ApiTestServer& server, const std::string& method, const std::string& path,
                      const std::string& content_type, const std::string& body) {
  std::vector<std::string> argv{"curl",
                                "-s",
                                "--max-time",
                                "20",
                                "--http2-prior-knowledge",
                                "-X",
                                method,
                                "-H",
                                "Authorization: Bearer " + std::string(vt::api_test_token),
                                "-w",
                                "\n%{http_code}"};
  // An empty header value makes curl send none (it would add a form type to a body).
  argv.insert(argv.end(), {"-H", "Content-Type:" + (content_type.empty() ? "" : " " + content_type)});
  if (!body.empty()) argv.insert(argv.end(), {"--data-binary", body});
  argv.push_back(server.url(path));
  std::string out = vt::run_program(argv).out;
  const std::size_t last = out.rfind('\n');
  if (last == std::string::npos) return {};
  return {std::atoi(out.c_str() + last + 1), out.substr(0, last)};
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
      if (curl) {
        EXPECT_EQ(http2_call(server, wrong, path, "", "").status, 405) << wrong;
      }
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
        const int h2 = http2_call(server, method, path, "text/plain", "{}").status;
        EXPECT_EQ(h2, wrong_type.status);
      }
    }
    if (!methods.contains("GET")) continue;
    const long plain = server.send("GET", path).status;
    EXPECT_LT(plain, 500);
    EXPECT_EQ(server.send("GET", path + "?no_such_key=1").status, plain);
    if (curl) {
      EXPECT_EQ(http2_call(server, "GET", path + "?no_such_key=1", "", "").status, plain);
    }
  }
  EXPECT_GE(bodies_refused, 20u);  // the routes that take a body were reached
}

// What one route is called with, and what it answers. `{name}` in a path or body stands for the
// id an earlier case kept under that name.
struct RouteCase {
  std::string_view method;
  std::string_view pattern;  // the route's path: a fixed word or an `{name}` for each parameter
  std::string body;          // the valid call's body; empty: no body
  int status = 200;
  // Top-level members of the valid answer ("[]": the answer is an array).
  std::vector<std::string_view> members;
  // Kept for later cases: {name, member of this answer holding it}.
  std::pair<std::string, std::string> keeps;
  // Bad bodies, empty where the route has none of that kind: a member of the wrong type, and a
  // record without a required member with the route's own refusal (status, `error`; an empty
  // error: the reader's plain-text 422).
  std::string wrong_type;
  int wrong_type_status = 422;
  std::string missing;
  int missing_status = 422;
  std::string missing_error;
  // The answer to a valid body sent as text/plain: the reader's 415 unless the route reads its
  // body as optional (then the body counts as absent, as does one past the limit).
  int plain_text_status = 415;
};

// A handoff package with every member, `findings_count` as given.
std::string handoff_package(const std::string& findings_count) {
  return R"({"package_id":"p1","scope_type":"team","audience":"ops","include_sensitive_fields":false,"findings_count":)" +
         findings_count +
         R"(,"identified_savings_monthly":10.0,"estimated_co2e_kg_monthly":4.2,"summary_filename":"s.txt",)"
         R"("findings_filename":"f.csv","manifest_filename":"m.json","summary_text":"s","findings_csv":"a,b",)"
         R"("manifest_json":"{}"})";
}

// Routes in an order where each finds the records it needs: creations first, deletions last.
std::vector<RouteCase> route_cases(const std::string& receiver) {
  // clang-format off
  std::vector<RouteCase> c{
      {"GET", "/status", "", 200,
       {"api_enabled", "api_version", "base_url", "listen_host", "listen_port", "loopback_without_token",
        "remote_auth", "self_signed_tls", "status", "tls_enabled", "transport", "version"}},
      {"GET", "/v1/openapi.json", "", 200, {"components", "info", "openapi", "paths", "servers"}},
      {"GET", "/v1/meta/capabilities", "", 200, {"api_version", "app_version", "generated_at", "groups"}},
      {"GET", "/v1/meta/error-model", "", 200, {"common_status_codes", "error_envelope", "notes"}},
      {"GET", "/v1/meta/compatibility", "", 200, {"api_version", "compatibility_policy", "stability"}},
      {"GET", "/v1/settings/general", "", 200, {"api_timeout_seconds", "currency", "notification_trigger_mode"}},
      {"PATCH", "/v1/settings/general", R"({"currency":"EUR"})", 200,
       {"api_timeout_seconds", "currency", "notification_trigger_mode"}, {}, R"({"currency":5})", 422, "{}", 400,
       "At least one settings field must be provided."},
      {"GET", "/v1/settings/network", "", 200,
       {"api_bind_host", "api_port", "api_tls_enabled", "proxy_mode", "proxy_url_masked"}},
      {"PATCH", "/v1/settings/network", R"({"proxy_mode":"none"})", 200,
       {"api_bind_host", "api_port", "api_tls_enabled", "proxy_mode", "proxy_url_masked"}, {}, R"({"proxy_mode":1})",
       422, "{}", 400, "At least one settings field must be provided."},
      {"GET", "/v1/settings/scan-policy", "", 200, {"global", "provider_policies"}},
      {"PATCH", "/v1/settings/scan-policy", R"({"global":{"cpu_percent":3}})", 200, {"global", "provider_policies"},
       {}, R"({"global":{"cpu_percent":"3"}})", 422, "{}", 400, "At least one settings field must be provided."},
      {"POST", "/scan", "{}", 200, {"message", "scan_id", "status"}, {}, R"({"demo_mode":"yes"})", 200, "", 422, "",
       200},
      {"POST", "/api/scan", "{}", 200, {"message", "scan_id", "status"}, {}, R"({"demo_mode":"yes"})", 200, "", 422,
       "", 200},
      {"POST", "/v1/scans", "{}", 200, {"message", "scan_id", "status"}, {"scan_id", "scan_id"},
       R"({"demo_mode":"yes"})", 200, "", 422, "", 200},
      {"GET", "/v1/scans", "", 200, {"[]"}},
      {"GET", "/v1/scans/{scan_id}", "", 200,
       {"check_failures", "created_at", "error", "estimated_monthly_savings", "finished_at", "id",
        "report_email_status", "resources_found", "selected_accounts", "started_at", "status", "trigger_source"}},
      {"GET", "/v1/scans/{scan_id}/progress", "", 200,
       {"finished_at", "indeterminate", "message", "phase", "progress_percent", "scan_id", "started_at", "status"}},
      {"POST", "/v1/scans/{scan_id}/cancel", "", 200, {"message", "scan_id", "status"}},
      {"GET", "/v1/findings", "", 200, {"[]"}},
      {"GET", "/v1/findings/lifecycle", "", 200, {"[]"}},
      {"GET", "/v1/findings/lifecycle/summary", "", 200,
       {"assigned", "closed", "detected", "in_progress", "total", "triaged", "verified"}},
      {"PATCH", "/v1/findings/r1/lifecycle", R"({"status":"triaged"})", 200,
       {"assigned_at", "closed_at", "created_at", "due_at", "evidence_note", "in_progress_at", "owner_id", "provider",
        "reopen_reason", "resource_id", "status", "updated_at", "verified_at"},
       {}, R"({"status":5})", 422, "{}", 400,
       "status must be one of: detected, triaged, assigned, in_progress, verified, closed"},
      {"POST", "/v1/finding-owners", R"({"id":"o1","display_name":"Ann"})", 200,
       {"created_at", "display_name", "email", "id", "is_active", "org_unit_id", "role", "updated_at"}, {},
       R"({"id":"o1","display_name":"Ann","is_active":"yes"})", 422, R"({"id":"o1"})", 400,
       "id and display_name are required."},
      {"GET", "/v1/finding-owners", "", 200, {"[]"}},
      {"POST", "/v1/org-units", R"({"id":"u1","name":"Ops"})", 200,
       {"created_at", "id", "is_active", "name", "parent_id", "updated_at"}, {}, R"({"id":"u1","name":5})", 422,
       R"({"id":"u1"})", 400, "id and name are required."},
      {"GET", "/v1/org-units", "", 200, {"[]"}},
      {"POST", "/v1/finding-owners/o1/deactivate", "{}", 200, {"id", "is_active", "migrated_open_findings"}, {},
       R"({"transfer_to_owner_id":5})"},
      {"GET", "/v1/reports/org-lifecycle-summary", "", 200, {"[]"}},
      {"POST", "/v1/findings/r1/handled", "{}", 200, {"provider", "resource_id", "status"}, {}, R"({"note":5})"},
      {"GET", "/v1/findings/handled", "", 200, {"[]"}},
      {"GET", "/v1/scan-history", "", 200, {"[]"}},
      // A scan of no accounts keeps no history: a well-formed id that names no row.
      {"GET", "/v1/scan-history/1", "", 404, {"error"}},
      {"POST", "/v1/handoff/packages", handoff_package("1"), 200,
       {"artifacts", "audience", "created_at", "estimated_co2e_kg_monthly", "findings_count",
        "identified_savings_monthly", "include_sensitive_fields", "package_id", "scope_type"},
       {}, handoff_package("1.5"), 422, R"({"package_id":"p1","scope_type":"team"})", 422, ""},
      {"GET", "/v1/handoff/packages", "", 200, {"[]"}},
      {"GET", "/v1/handoff/packages/p1", "", 200,
       {"artifacts", "audience", "created_at", "estimated_co2e_kg_monthly", "findings_count", "findings_csv",
        "identified_savings_monthly", "include_sensitive_fields", "manifest_json", "package_id", "scope_type",
        "summary_text"}},
      {"POST", "/v1/reports/generate", R"({"format":"json"})", 200,
       {"content_type", "created_at", "filename", "format", "include_esg", "report_id", "scan_history_id",
        "size_bytes"},
       {"report_id", "report_id"}, R"({"format":5})"},
      {"GET", "/v1/reports", "", 200, {"[]"}},
      {"GET", "/v1/reports/overview", "", 200,
       {"accounts", "daily", "error_taxonomy", "generated_at", "providers", "scorecard", "window_days",
        "window_end_ts", "window_start_ts"}},
      {"GET", "/v1/reports/trend", "", 200,
       {"daily", "generated_at", "window_days", "window_end_ts", "window_start_ts"}},
      {"GET", "/v1/reports/error-taxonomy", "", 200,
       {"error_taxonomy", "generated_at", "window_days", "window_end_ts", "window_start_ts"}},
      {"GET", "/v1/reports/k8s-governance", "", 200,
       {"actions", "categories", "category_by_provider", "cluster_summary", "generated_at", "high_confidence_actions",
        "providers", "top_offenders", "total_estimated_monthly_waste", "total_findings", "window_days"}},
      {"GET", "/v1/reports/k8s-action-plan", "", 200,
       {"generated_at", "high_confidence_actions", "total_estimated_monthly_waste", "total_findings", "window_days"}},
      {"GET", "/v1/reports/ai-governance", "", 200,
       {"categories", "generated_at", "providers", "recommendations", "total_estimated_monthly_waste",
        "total_findings", "window_days"}},
      {"GET", "/v1/reports/{report_id}", "", 200,
       {"content_type", "created_at", "filename", "format", "include_esg", "report_id", "scan_history_id",
        "size_bytes"}},
      {"GET", "/v1/reports/{report_id}/download", "", 200,
       {"estimated_co2e_kg_monthly", "findings", "generated_at", "k8s_action_plan", "report_id", "scan_history_id",
        "scan_status", "total_waste"}},
      {"GET", "/v1/events", "", 200, {"[]"}},
      {"GET", "/v1/events/types", "", 200, {"events"}},
      {"POST", "/v1/webhooks", R"({"url":")" + receiver + R"(/hook"})", 200,
       {"created_at", "events", "has_secret", "id", "is_active", "name", "secret", "url"}, {"webhook_id", "id"},
       R"({"url":null})", 422, R"({"name":"w"})", 400, "webhook url must start with http:// or https://"},
      {"GET", "/v1/webhooks", "", 200, {"[]"}},
      {"POST", "/v1/webhooks/{webhook_id}/test", "", 200, {"ok", "status"}},
      {"GET", "/v1/mcp/capabilities", "", 200, {"mcp_beta", "tools"}},
      {"POST", "/v1/mcp/tools/run-scan", "{}", 200, {"result", "tool"}, {}, R"({"demo_mode":"yes"})"},
      {"GET", "/v1/mcp/tools/get-scan/{scan_id}", "", 200, {"result", "tool"}},
      {"GET", "/v1/mcp/tools/settings", "", 200, {"result", "tool"}},
      {"PATCH", "/v1/mcp/tools/settings/general", R"({"currency":"USD"})", 200, {"result", "tool"}, {},
       R"({"currency":5})", 422, "{}", 400, "At least one settings field must be provided."},
      {"PATCH", "/v1/mcp/tools/scan-policy", R"({"global":{"cpu_percent":4}})", 200, {"result", "tool"}, {},
       R"({"global":{"cpu_percent":"4"}})", 422, "{}", 400, "At least one settings field must be provided."},
      {"GET", "/v1/mcp/tools/reports", "", 200, {"result", "tool"}},
      {"GET", "/v1/mcp/tools/reports/{report_id}", "", 200, {"result", "tool"}},
      {"GET", "/v1/mcp/tools/k8s-governance", "", 200, {"result", "tool"}},
      {"GET", "/v1/mcp/tools/k8s-action-plan", "", 200, {"result", "tool"}},
      // Without kubectl, a kubeconfig or a GPU tool the local-tool routes refuse with the tool's failure.
      {"GET", "/v1/k8s/contexts", "", 400, {"error"}},
      {"POST", "/v1/k8s/scans", "{}", 200, {"message", "scan_id", "status"}, {}, R"({"demo_mode":"yes"})", 200, "",
       422, "", 200},
      {"GET", "/v1/k8s/findings", "", 200, {"[]"}},
      {"GET", "/v1/k8s/gpu-summary", "", 400, {"error"}},
      {"GET", "/v1/k8s/nodes", "", 400, {"error"}},
      {"GET", "/v1/k8s/pods", "", 400, {"error"}},
      {"GET", "/v1/k8s/workloads", "", 400, {"error"}},
      {"GET", "/v1/k8s/persistent-volumes", "", 400, {"error"}},
      {"GET", "/v1/k8s/persistent-volume-claims", "", 400, {"error"}},
      {"GET", "/v1/k8s/services", "", 400, {"error"}},
      {"GET", "/v1/ai/devices", "", 400, {"error"}},
      {"POST", "/v1/ai/scans", "{}", 200, {"message", "scan_id", "status"}, {}, R"({"demo_mode":"yes"})", 200, "",
       422, "", 200},
      {"GET", "/v1/ai/findings", "", 400, {"error"}},
      {"GET", "/v1/ai/recommendations", "", 400, {"error"}},
      {"GET", "/v1/accounts", "", 200, {"[]"}},
      {"POST", "/v1/proxies", R"({"name":"p","protocol":"http","host":"127.0.0.1","port":9})", 200,
       {"auth_username", "created_at", "has_auth_password", "host", "id", "name", "port", "protocol"},
       {"proxy_id", "id"}, R"({"name":"p","protocol":"http","host":"127.0.0.1","port":"9"})", 422,
       R"({"name":"p","protocol":"http"})", 422, ""},
      {"GET", "/v1/proxies", "", 200, {"[]"}},
      {"GET", "/v1/proxies/{proxy_id}", "", 200,
       {"auth_username", "created_at", "has_auth_password", "host", "id", "name", "port", "protocol"}},
      {"PATCH", "/v1/proxies/{proxy_id}", R"({"name":"q"})", 200,
       {"auth_username", "created_at", "has_auth_password", "host", "id", "name", "port", "protocol"}, {},
       R"({"name":5})"},
      {"POST", "/v1/proxies/test", R"({"proxy_mode":"none"})", 200, {"message", "ok", "proxy_endpoint", "proxy_mode"},
       {}, R"({"proxy_mode":1})", 422, R"({"proxy_mode":"custom"})", 400,
       "proxy_url is required when proxy_mode=custom."},
      {"POST", "/v1/cloud-accounts", R"({"provider":"gcp","name":"n","credentials":"{}"})", 200,
       {"created_at", "credentials_masked", "id", "name", "policy_custom", "provider", "proxy_profile_id",
        "timeout_seconds"},
       {"account_id", "id"}, R"({"provider":"gcp","name":"n","credentials":{}})", 422,
       R"({"provider":"gcp","name":"n"})", 422, ""},
      {"GET", "/v1/cloud-accounts", "", 200, {"[]"}},
      {"GET", "/v1/cloud-accounts/{account_id}", "", 200,
       {"created_at", "credentials_masked", "id", "name", "policy_custom", "provider", "proxy_profile_id",
        "timeout_seconds"}},
      {"PATCH", "/v1/cloud-accounts/{account_id}", R"({"name":"renamed"})", 200,
       {"created_at", "credentials_masked", "id", "name", "policy_custom", "provider", "proxy_profile_id",
        "timeout_seconds"},
       {}, R"({"name":5})"},
      {"POST", "/v1/cloud-accounts/test", R"({"provider":"newcloud","credentials":"123456789"})", 200,
       {"message", "ok", "provider"}, {}, R"({"provider":5,"credentials":"1"})", 422, R"({"provider":"gcp"})", 422,
       ""},
      {"POST", "/v1/notifications/channels",
       R"({"name":"n","method":"webhook","config":"{\"url\":\")" + receiver + R"(/ok\"}","proxy_profile_id":"__direct__"})",
       200,
       {"config", "id", "is_active", "method", "min_findings", "min_savings", "name", "proxy_profile_id",
        "trigger_mode"},
       {"channel_id", "id"}, R"({"name":"n","method":"webhook","config":{}})", 422,
       R"({"name":"n","method":"webhook"})", 422, ""},
      {"GET", "/v1/notifications/channels", "", 200, {"[]"}},
      {"PATCH", "/v1/notifications/channels/{channel_id}", R"({"name":"m"})", 200,
       {"config", "id", "is_active", "method", "min_findings", "min_savings", "name", "proxy_profile_id",
        "trigger_mode"},
       {}, R"({"name":5})"},
      {"POST", "/v1/notifications/channels/test", R"({"channel_id":"{channel_id}"})", 200,
       {"app_version", "channel_method", "channel_name", "duration_ms", "http_status", "message", "ok", "proxy_mode",
        "proxy_profile_id", "proxy_scheme", "proxy_url_masked", "reason_code", "stage", "tested_at", "trace"},
       {}, R"({"channel_id":5})", 422, "{}", 400, "channel_id or channel payload is required."},
      {"GET", "/v1/notifications/policy", "", 200, {"notification_trigger_mode"}},
      {"PATCH", "/v1/notifications/policy", R"({"notification_trigger_mode":"waste_only"})", 200,
       {"notification_trigger_mode"}, {}, R"({"notification_trigger_mode":1})"},
      {"POST", "/v1/schedules", R"({"name":"nightly","interval_minutes":1440,"enabled":false})", 200,
       {"created_at", "enabled", "id", "interval_minutes", "last_error", "last_run_at", "last_scan_id", "name",
        "next_run_at", "run_at", "scan", "timezone", "updated_at"},
       {"schedule_id", "id"}, R"({"name":"nightly","interval_minutes":"1440"})"},
      {"GET", "/v1/schedules", "", 200, {"[]"}},
      {"GET", "/v1/schedules/{schedule_id}", "", 200,
       {"created_at", "enabled", "id", "interval_minutes", "last_error", "last_run_at", "last_scan_id", "name",
        "next_run_at", "run_at", "scan", "timezone", "updated_at"}},
      {"POST", "/v1/schedules/{schedule_id}/run-now", "", 200, {"message", "scan_id", "status"}},
      // Deletions last.
      {"DELETE", "/v1/scan-history/1", "", 200, {"id", "status"}},
      {"DELETE", "/v1/webhooks/{webhook_id}", "", 200, {"id", "status"}},
      {"DELETE", "/v1/proxies/{proxy_id}", "", 200, {"id", "status"}},
      {"DELETE", "/v1/cloud-accounts/{account_id}", "", 200, {"id", "status"}},
      {"DELETE", "/v1/notifications/channels/{channel_id}", "", 200, {"id", "status"}},
      {"DELETE", "/v1/schedules/{schedule_id}", "", 200, {"schedule_id", "status"}},
  };
  // clang-format on
  return c;
}

// `{name}` replaced by the kept id of that name.
std::string with_ids(std::string text, const std::map<std::string, std::string>& ids) {
  for (const auto& [name, id] : ids) {
    const std::string mark = "{" + name + "}";
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), id);
  }
  return text;
}

// Whether a concrete path (ids filled in, fixed words where the pattern has parameters) is one of
// the pattern's.
bool path_fits(std::string_view pattern, std::string_view path) {
  while (!pattern.empty() && !path.empty()) {
    const std::size_t p_end = std::min(pattern.find('/', 1), pattern.size());
    const std::size_t q_end = std::min(path.find('/', 1), path.size());
    if (pattern[1] != ':' && pattern.substr(0, p_end) != path.substr(0, q_end)) return false;
    pattern.remove_prefix(p_end);
    path.remove_prefix(q_end);
  }
  return pattern.empty() && path.empty();
}

std::string top_level_members(const std::string& body) {
  try {
    const json::Value value = json::parse(body);
    if (value.is_array()) return "[]";
    std::string names;
    if (value.is_object()) {
      for (const auto& member : value.items()) names += member.key() + " ";
    }
    return names;
  } catch (...) {
    return "(not JSON)";
  }
}

std::string error_of(const std::string& body) {
  try {
    return json::parse(body).at("error").get<std::string>();
  } catch (...) {
    return "(no error member)";
  }
}

TEST(RouteContract, EveryRouteHasOneCase) {
  const std::vector<RouteCase> cases = route_cases("http://127.0.0.1:9");
  std::multiset<std::pair<std::string, std::string>> routes, covered;
  for (const api::RouteRow& row : api::route_table()) routes.emplace(row.method, row.pattern);
  for (const RouteCase& c : cases) {
    // A fixed path is its own route before any parameter route it also fits.
    auto route = routes.find({std::string(c.method), std::string(c.pattern)});
    if (route == routes.end()) {
      route = std::find_if(routes.begin(), routes.end(),
                           [&](const auto& r) { return r.first == c.method && path_fits(r.second, c.pattern); });
    }
    if (route == routes.end()) {
      ADD_FAILURE() << "a case for no route: " << c.method << " " << c.pattern;
      continue;
    }
    covered.insert(*route);
  }
  for (const auto& route : routes)
    EXPECT_EQ(covered.count(route), 1u) << "cases for " << route.first << " " << route.second;
}

// Walks the cases in order on a new server, each call over the given HTTP version.
void walk_route_cases(bool http2) {
  vt::FakeHttpServer receiver;
  receiver.on("*", "*", vt::FakeResponse::text(200, "ok"));
  vt::ApiTestServer::Options options;
  options.local_tools.run = [](const std::string&, const std::vector<std::string>&, std::chrono::milliseconds) {
    return process::ToolRun{.system_error = "not installed"};
  };
  options.proxy_test.target_url = receiver.base_url() + "/";
  options.webhook_time_limit = std::chrono::milliseconds(3'000);
  vt::ApiTestServer server(options);
  ASSERT_TRUE(server.started());
  auto call = [&](std::string_view method, const std::string& path, const std::string& content_type,
                  const std::string& body) {
    CallAnswer answer;
    if (http2) {
      answer = http2_call(server, std::string(method), path, content_type, body);
    } else {
      net::Headers headers{{"Authorization", "Bearer " + std::string(vt::api_test_token)}};
      if (!content_type.empty()) headers.emplace_back("Content-Type", content_type);
      net::Response sent = server.send(std::string(method), path, body, std::move(headers));
      answer = CallAnswer{static_cast<int>(sent.status), std::move(sent.body)};
    }
    // A call that started a scan job: let it end, so the next call never meets the cap on
    // active jobs (a loaded machine runs them slowly).
    if (answer.body.find("\"scan_id\"") != std::string::npos) {
      EXPECT_TRUE(server.state().scan_jobs->wait_for_tasks(std::chrono::seconds(30)));
    }
    return answer;
  };

  std::map<std::string, std::string> ids;
  for (const RouteCase& c : route_cases(receiver.base_url())) {
    const std::string path = with_ids(std::string(c.pattern), ids);
    const std::string body = with_ids(c.body, ids);
    SCOPED_TRACE(std::string(c.method) + " " + path);
    const CallAnswer valid = call(c.method, path, body.empty() ? "" : "application/json", body);
    EXPECT_EQ(valid.status, c.status) << valid.body;
    const std::string members = top_level_members(valid.body);
    for (std::string_view member : c.members) {
      EXPECT_THAT(members, ::testing::HasSubstr(member == "[]" ? "[]" : std::string(member) + " ")) << valid.body;
    }
    if (c.method == "GET") {  // a query key the route does not know is read past
      const CallAnswer unknown_key = call(c.method, path + "?no_such_key=1", "", "");
      EXPECT_EQ(unknown_key.status, valid.status) << unknown_key.body;
      EXPECT_EQ(top_level_members(unknown_key.body), members);
    }
    if (!c.keeps.first.empty()) {
      const json::Value answer = json::parse(valid.body);
      if (!answer.contains(c.keeps.second)) {
        ADD_FAILURE() << "no " << c.keeps.second << " in " << valid.body;
        continue;
      }
      ids[c.keeps.first] = answer.at(c.keeps.second).is_string() ? answer.at(c.keeps.second).get<std::string>()
                                                                 : json::dump(answer.at(c.keeps.second));
    }
    if (body.empty()) continue;

    // Bad bodies; none changes anything.
    struct Bad {
      const char* what;
      std::string content_type, body;
      int status;
      std::string error;
    };
    std::vector<Bad> bad{{"wrong content type", "text/plain", body, c.plain_text_status, ""},
                         {"no content type", "", body, c.plain_text_status, ""},
                         {"wrong type", "application/json", c.wrong_type, c.wrong_type_status, ""},
                         {"missing member", "application/json", c.missing, c.missing_status, c.missing_error}};
    // Past the limit: refused unless the body is optional (then it counts as absent). curl keeps
    // trying to send the rest of a body after a whole 2xx answer, so over HTTP/2 only the refusal
    // is called (the stream itself ends as it should: nghttp finishes).
    if (c.plain_text_status == 415 || !http2) {
      bad.push_back({"too large", "application/json", "{" + std::string(70'000, ' ') + "}",
                     c.plain_text_status == 415 ? 413 : c.plain_text_status, ""});
    }
    for (const Bad& b : bad) {
      if (b.body.empty()) continue;  // the route has no body of that kind
      SCOPED_TRACE(b.what);
      const CallAnswer answer = call(c.method, path, b.content_type, b.body);
      EXPECT_EQ(answer.status, b.status) << answer.body;
      if (b.status == 415) {
        EXPECT_EQ(answer.body, "Expected request with `Content-Type: application/json`");
      } else if (b.status == 413) {
        EXPECT_EQ(answer.body, "Failed to buffer the request body: length limit exceeded");
      } else if (b.status == 422 && b.error.empty()) {
        EXPECT_THAT(answer.body, ::testing::StartsWith("Failed to deserialize the JSON body into the target type: "));
      } else if (b.status >= 400) {
        EXPECT_EQ(error_of(answer.body), b.error) << answer.body;
      }
    }
  }
}

TEST(RouteContract, EveryRouteAnswersAValidCallAndRefusesBadBodiesOverHttp1) { walk_route_cases(false); }

TEST(RouteContract, EveryRouteAnswersAValidCallAndRefusesBadBodiesOverHttp2) {
  if (vt::run_program({"sh", "-c", "command -v curl"}).exit_code != 0) GTEST_SKIP() << "curl is not installed";
  walk_route_cases(true);
}

}  // namespace
