// The governance routes on the real server with a bearer token, over a real SQLite file.
#include "app/api/governance_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/base/store_access.h"
#include "app/store/store.h"
#include "app/store/unix_time.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;

constexpr std::int64_t now = 1'760'000'000;

struct GovernanceRoutesTest : ::testing::Test {
  store::FixedClock clock{now};
  vt::ApiTestServer server;
  store::StorePool pool = base::open_store(server.data_dir() / "vdn_pro.db");

  net::Response get(std::string_view path) { return server.send("GET", path); }
  net::Response send(std::string method, std::string_view path, std::string body) {
    return server.send(std::move(method), path, std::move(body), vt::api_json_headers);
  }
  void exec(const std::string& sql) { pool.acquire()->exec(sql.c_str()); }
  std::string value(const std::string& query) {
    auto connection = pool.acquire();
    store::sql::Statement select(*connection, query);
    return select.step() ? select.get<std::string>("v") : "<no row>";
  }
};

struct Case {
  std::string method;
  std::string path;
  std::string body;
  int status;
  std::string answer;  // exact body, or for plain-text refusals empty (only the status counts)
};

void expect_answers(GovernanceRoutesTest& test, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    const auto answer = test.send(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    if (!c.answer.empty()) {
      EXPECT_EQ(answer.body, c.answer);
    } else {
      EXPECT_THAT(answer.body, ::testing::Not(HasSubstr("{\"error\"")));  // the readers' plain text
    }
  }
}

TEST_F(GovernanceRoutesTest, LifecycleUpdateMovesAndRefuses) {
  exec(
      "INSERT INTO finding_owners (id, display_name, is_active, created_at, updated_at) VALUES "
      "('o1', 'Ann', 1, 1, 1), ('off', 'Old', 0, 1, 1)");
  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, due_at, assigned_at, in_progress_at, "
      "verified_at, closed_at, reopen_reason, evidence_note, created_at, updated_at) VALUES "
      "('c', 'AWS', 'closed', 'o1', 5, 1, 2, 3, 4, NULL, 'proof', 10, 20), "
      "('v', 'AWS', 'verified', 'o1', NULL, 1, 2, 3, NULL, 'old', NULL, 10, 20)");
  const std::string c_row = R"({"resource_id":"c","provider":"AWS","status":"assigned","owner_id":"o1","due_at":5,)"
                            R"("assigned_at":1760000000,"in_progress_at":null,"verified_at":null,"closed_at":null,)"
                            R"("reopen_reason":"again","evidence_note":null,"created_at":10,"updated_at":1760000000})";
  expect_answers(
      *this,
      {
          {"PATCH", "/v1/findings/new/lifecycle", R"({"status":" Triaged "})", 200,
           R"({"resource_id":"new","provider":"unknown","status":"triaged","owner_id":null,"due_at":null,)"
           R"("assigned_at":null,"in_progress_at":null,"verified_at":null,"closed_at":null,"reopen_reason":null,)"
           R"("evidence_note":null,"created_at":1760000000,"updated_at":1760000000})"},
          {"PATCH", "/v1/findings/n2/lifecycle", R"({"status":"in_progress","provider":"GCP"})", 409,
           R"({"error":"invalid lifecycle transition: detected -> in_progress"})"},
          {"PATCH", "/v1/findings/v/lifecycle", R"({"status":"assigned"})", 409,
           R"({"error":"invalid lifecycle transition: verified -> assigned"})"},
          {"PATCH", "/v1/findings/c/lifecycle", R"({"status":"triaged","reopen_reason":"  "})", 400,
           R"({"error":"reopen_reason is required when moving a closed finding back to triaged or assigned"})"},
          {"PATCH", "/v1/findings/c/lifecycle", R"({"status":"assigned","owner_id":"off"})", 400,
           R"({"error":"owner_id 'off' not found or inactive"})"},
          {"PATCH", "/v1/findings/c/lifecycle", R"({"status":"done"})", 400,
           R"({"error":"status must be one of: detected, triaged, assigned, in_progress, verified, closed"})"},
          {"PATCH", "/v1/findings/c/lifecycle", "{}", 400,
           R"({"error":"status must be one of: detected, triaged, assigned, in_progress, verified, closed"})"},
          {"PATCH", "/v1/findings/%20/lifecycle", R"({"status":"closed"})", 400,
           R"({"error":"resource_id cannot be empty."})"},
          {"PATCH", "/v1/findings/c/lifecycle",
           R"({"status":"assigned","reopen_reason":" again ","evidence_note":" ","owner_id":" o1 "})", 200, c_row},
          {"PATCH", "/v1/findings/v/lifecycle", R"({"status":"verified","reopen_reason":" ","due_at":-7})", 200,
           R"({"resource_id":"v","provider":"AWS","status":"verified","owner_id":"o1","due_at":-7,"assigned_at":1,)"
           R"("in_progress_at":2,"verified_at":3,"closed_at":null,"reopen_reason":null,"evidence_note":null,)"
           R"("created_at":10,"updated_at":1760000000})"},
          {"PATCH", "/v1/findings/v/lifecycle", R"({"status":"verified","owner_id":"  ","due_at":null})", 200, ""},
          {"PATCH", "/v1/findings/c/lifecycle", R"({"status":null})", 422, ""},
          {"PATCH", "/v1/findings/c/lifecycle", R"({"status":"closed","due_at":"soon"})", 422, ""},
          {"PATCH", "/v1/findings/c/lifecycle", R"({"status":"closed","status":"closed"})", 422, ""},
          {"PATCH", "/v1/findings/c/lifecycle", R"({"status":)", 400, ""},
      });
  EXPECT_EQ(value("SELECT COUNT(*) || '' AS v FROM finding_lifecycle WHERE resource_id = 'n2'"), "0");
  EXPECT_EQ(value("SELECT COALESCE(owner_id, '-') || due_at AS v FROM finding_lifecycle WHERE resource_id = 'v'"),
            "--7");
  EXPECT_EQ(server.send("PATCH", "/v1/findings/c/lifecycle", R"({"status":"closed"})").status, 415);

  EXPECT_EQ(get("/v1/findings/lifecycle").body.substr(0, 20), R"([{"resource_id":"c",)");
  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, created_at, updated_at) VALUES "
      "('x', 'AWS', 'Closed', 1, 1)");
  EXPECT_EQ(get("/v1/findings/lifecycle/summary").body,
            R"({"detected":0,"triaged":1,"assigned":1,"in_progress":0,"verified":1,"closed":0,"total":4})");
}

TEST_F(GovernanceRoutesTest, OwnersAndUnits) {
  expect_answers(
      *this,
      {
          {"GET", "/v1/finding-owners", "", 200, "[]"},
          {"POST", "/v1/finding-owners", R"({"id":" o1 ","display_name":"Ann","role":"MANAGER","email":" a@x "})", 200,
           R"({"id":"o1","display_name":"Ann","email":"a@x","org_unit_id":null,"role":"manager","is_active":true,)"
           R"("created_at":1760000000,"updated_at":1760000000})"},
          {"POST", "/v1/finding-owners", R"({"id":"o2","display_name":"bob","is_active":false})", 200, ""},
          {"POST", "/v1/finding-owners", R"({"display_name":"x"})", 400,
           R"({"error":"id and display_name are required."})"},
          {"POST", "/v1/finding-owners", R"({"id":null,"display_name":"x"})", 422, ""},
          {"POST", "/v1/finding-owners", R"({"id":"a","display_name":"x","is_active":"yes"})", 422, ""},
          {"POST", "/v1/finding-owners/%20/deactivate", "{}", 400, R"({"error":"owner_id is required."})"},
          {"POST", "/v1/finding-owners/nobody/deactivate", R"({"transfer_to_owner_id":"ghost"})", 200,
           R"({"id":"nobody","is_active":false,"migrated_open_findings":0})"},
          {"POST", "/v1/finding-owners/o1/deactivate", "", 400, ""},
          {"GET", "/v1/org-units?limit=1&envelope=true", "", 200, "[]"},
          {"POST", "/v1/org-units", R"({"id":" u1 ","name":"Ops"})", 200,
           R"({"id":"u1","name":"Ops","parent_id":null,"is_active":true,"created_at":1760000000,"updated_at":1760000000})"},
          {"POST", "/v1/org-units", R"(["u2","alpha"," u1 "])", 200,
           R"({"id":"u2","name":"alpha","parent_id":"u1","is_active":true,"created_at":1760000000,"updated_at":1760000000})"},
          {"POST", "/v1/org-units", "{}", 400, R"({"error":"id and name are required."})"},
          {"POST", "/v1/org-units", R"({"id":null,"name":"x"})", 422, ""},
      });
  EXPECT_EQ(json::parse(get("/v1/finding-owners").body)[1]["display_name"], "bob");

  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, created_at, updated_at) VALUES "
      "('a', 'AWS', 'detected', 'o1', 1, 1), ('b', 'AWS', 'closed', 'o1', 1, 1)");
  exec("UPDATE finding_owners SET org_unit_id = 'u1' WHERE id = 'o1'");
  expect_answers(*this,
                 {
                     {"POST", "/v1/finding-owners/o1/deactivate", "{}", 409,
                      R"({"error":"owner has open findings; transfer_to_owner_id is required before deactivation"})"},
                     {"POST", "/v1/finding-owners/o1/deactivate", R"({"transfer_to_owner_id":" o1 "})", 400,
                      R"({"error":"transfer_to_owner_id must be different from owner_id"})"},
                     {"POST", "/v1/finding-owners/o1/deactivate", R"({"transfer_to_owner_id":"o2"})", 400,
                      R"({"error":"transfer_to_owner_id not found or inactive"})"},
                     {"GET", "/v1/reports/org-lifecycle-summary", "", 200,
                      R"([{"org_unit_id":"u1","org_unit_name":"Ops","detected":1,"triaged":0,"assigned":0,)"
                      R"("in_progress":0,"verified":0,"closed":1,"total":2}])"},
                 });
  exec("UPDATE finding_owners SET is_active = 1 WHERE id = 'o2'");
  EXPECT_EQ(send("POST", "/v1/finding-owners/o1/deactivate", R"({"transfer_to_owner_id":"o2"})").body,
            R"({"id":"o1","is_active":false,"migrated_open_findings":1})");
}

std::string package_body(const std::string& extra) {
  return "{" + extra +
         R"("scope_type":"team","audience":"ops","include_sensitive_fields":false,"findings_count":2,)"
         R"("identified_savings_monthly":10,"estimated_co2e_kg_monthly":4.2,"summary_filename":"s.txt",)"
         R"("findings_filename":"f.csv","manifest_filename":"m.json","summary_text":"S","findings_csv":"a",)"
         R"("manifest_json":"{\"b\":1,\"a\":2}"})";
}

TEST_F(GovernanceRoutesTest, HandoffPackagesCreateListAndGet) {
  expect_answers(
      *this,
      {
          {"GET", "/v1/handoff/packages", "", 200, "[]"},
          {"GET", "/v1/handoff/packages?envelope=true", "", 200,
           R"({"items":[],"page":{"has_more":false,"limit":50,"next_cursor":null}})"},
          {"POST", "/v1/handoff/packages", package_body(R"("package_id":" p1 ",)"), 200,
           R"({"package_id":"p1","scope_type":"team","audience":"ops","include_sensitive_fields":false,)"
           R"("findings_count":2,"identified_savings_monthly":10.0,"estimated_co2e_kg_monthly":4.2,)"
           R"("created_at":1760000000,"artifacts":{"summary_txt":"s.txt","findings_csv":"f.csv","manifest_json":"m.json"}})"},
          {"POST", "/v1/handoff/packages", package_body(R"("package_id":"p2","scope_type":" ",)"), 422, ""},
          {"POST", "/v1/handoff/packages",
           package_body(R"("package_id":"p2",)")
               .replace(package_body(R"("package_id":"p2",)").find("\"team\""), 6, "\" \""),
           400, R"({"error":"scope_type and audience are required"})"},
          {"POST", "/v1/handoff/packages",
           package_body(R"("package_id":"p2",)")
               .replace(package_body(R"("package_id":"p2",)").find("\"S\""), 3, "\"  \""),
           400, R"({"error":"summary_text, findings_csv, and manifest_json are required"})"},
          {"POST", "/v1/handoff/packages", R"({"scope_type":"team"})", 422, ""},
          {"POST", "/v1/handoff/packages", package_body(R"("findings_count":1.5,)"), 422, ""},
          {"GET", "/v1/handoff/packages/%20p1%20", "", 404, R"({"error":"handoff package id not found"})"},
          {"GET", "/v1/handoff/packages/p1", "", 200,
           R"({"package_id":"p1","scope_type":"team","audience":"ops","include_sensitive_fields":false,)"
           R"("findings_count":2,"identified_savings_monthly":10.0,"estimated_co2e_kg_monthly":4.2,)"
           R"("created_at":1760000000,"artifacts":{"summary_txt":"s.txt","findings_csv":"f.csv","manifest_json":"m.json"},)"
           R"("summary_text":"S","findings_csv":"a","manifest_json":{"a":2,"b":1}})"},
          {"GET", "/v1/handoff/packages?limit=x", "", 400, ""},
      });
  const auto duplicate = send("POST", "/v1/handoff/packages", package_body(R"("package_id":"p1",)"));
  EXPECT_EQ(duplicate.status, 500);
  EXPECT_THAT(duplicate.body, HasSubstr("UNIQUE constraint failed"));
  EXPECT_EQ(value("SELECT COUNT(*) || '' AS v FROM audit_logs WHERE action = 'HANDOFF_PACKAGE_CREATED'"), "1");

  for (const char* id : {"p3", "p0", "p2"})
    send("POST", "/v1/handoff/packages", package_body("\"package_id\":\"" + std::string(id) + "\","));
  const json::Value page = json::parse(get("/v1/handoff/packages?limit=2&cursor=1").body);
  EXPECT_EQ(page["items"][0]["package_id"], "p2");  // p3, then p2, p1, p0
  EXPECT_EQ(page["items"][1]["package_id"], "p1");
  EXPECT_EQ(page["page"].dump(), R"({"has_more":true,"limit":2,"next_cursor":"3"})");
  EXPECT_EQ(json::dump(page["items"][0]).substr(0, 24), R"({"artifacts":{"findings_)");
}

}  // namespace
