// The page's governance commands through the real dispatcher on a real SQLite file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "app/base/store_access.h"
#include "app/governance/finding_lifecycle.h"
#include "core/json/value.h"
#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

using ::testing::HasSubstr;

struct GovernanceCommandTest : CommandTest {
  GovernanceCommandTest() {
    create_store();
    exec(
        "INSERT INTO finding_owners (id, display_name, email, org_unit_id, role, is_active, created_at, updated_at) "
        "VALUES ('o1', 'Ann', NULL, 'u1', 'owner', 1, 1, 1), ('o2', 'Bob', NULL, NULL, 'manager', 1, 1, 1), "
        "('gone', 'Gus', NULL, NULL, 'owner', 0, 1, 1)");
  }
  // A lifecycle row with the given status, owner and stage times (NULL where absent).
  void seed_record(const std::string& id, const std::string& status, const std::string& owner = "NULL",
                   const std::string& times = "NULL, NULL, NULL, NULL", const std::string& reason = "NULL") {
    exec(
        "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, assigned_at, in_progress_at, "
        "verified_at, closed_at, reopen_reason, created_at, updated_at) VALUES ('" +
        id + "', 'AWS', '" + status + "', " + owner + ", " + times + ", " + reason + ", 10, 20)");
  }
  json::Value answer_of(const std::string& command, const std::string& payload = "{}") {
    const Answer answer = call(command, payload);
    EXPECT_TRUE(answer.ok) << answer.json;
    return json::parse(answer.json);
  }
};

constexpr const char* record_columns =
    "SELECT status || '|' || COALESCE(owner_id, '-') || '|' || provider || '|' || COALESCE(assigned_at, '-') || '|' "
    "|| COALESCE(in_progress_at, '-') || '|' || COALESCE(verified_at, '-') || '|' || COALESCE(closed_at, '-') || '|' "
    "|| COALESCE(reopen_reason, '-') || '|' || created_at || '|' || updated_at AS v FROM finding_lifecycle WHERE "
    "resource_id = ";

TEST_F(GovernanceCommandTest, AssignmentMovesOrRefuses) {
  seed_record("assigned", "assigned", "'o2'", "5, NULL, NULL, NULL");
  seed_record("verified", "verified", "'o2'", "5, 6, 7, NULL");
  seed_record("closed", "closed", "'o2'", "5, 6, 7, 8");
  const struct {
    std::string payload;
    bool ok;
    std::string answer_or_row;  // the refusal, or the stored row of `resource`
    std::string resource;
  } cases[] = {
      {R"({"resourceId":" new ","provider":" ","ownerId":" o1 "})", true,
       "assigned|o1|unknown|1760000000|-|-|-|-|1760000000|1760000000", "new"},
      {R"({"resourceId":"assigned","provider":"GCP","ownerId":"o1"})", true, "assigned|o1|GCP|5|-|-|-|-|10|1760000000",
       "assigned"},
      {R"({"resourceId":"verified","provider":"","ownerId":"o1"})", false,
       "invalid lifecycle transition: verified -> assigned", "verified"},
      {R"({"resourceId":"closed","provider":"","ownerId":"o1","reopenReason":"   "})", false,
       "reopen_reason is required when moving a closed finding back to triaged or assigned", "closed"},
      {R"({"resourceId":"closed","provider":"","ownerId":"o1","reopenReason":" lost it "})", true,
       "assigned|o1|AWS|1760000000|-|-|-|lost it|10|1760000000", "closed"},
      {R"({"resourceId":"x","provider":"","ownerId":"O1"})", false, "owner_id 'O1' not found or inactive", "x"},
      {R"({"resourceId":"x","provider":"","ownerId":"gone"})", false, "owner_id 'gone' not found or inactive", "x"},
      {R"({"resourceId":" ","provider":"","ownerId":"o1"})", false, "resource_id and owner_id are required", " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const std::string before = rows(record_columns + ("'" + c.resource + "'"));
    const Answer answer = call("assign_finding_owner_record", c.payload);
    EXPECT_EQ(answer.ok, c.ok) << answer.json;
    if (c.ok) {
      EXPECT_EQ(rows(record_columns + ("'" + c.resource + "'")), c.answer_or_row);
      EXPECT_EQ(json::parse(answer.json)["resource_id"], c.resource);
    } else {
      EXPECT_EQ(answer, refused(c.answer_or_row));
      EXPECT_EQ(rows(record_columns + ("'" + c.resource + "'")), before);  // nothing written
    }
  }
  EXPECT_EQ(call("list_finding_lifecycle_records").json.substr(0, 40), R"([{"resource_id":"assigned","provider":"G)");
}

// Two projects' `disk-1` under one record stored without an account: a move that names its
// account makes that project's record from it and moves that one alone; a move without an
// account moves the record without one, as always.
TEST_F(GovernanceCommandTest, AMoveOfOneAccountsFindingLeavesTheOthers) {
  seed_record("disk-1", "assigned", "'o2'", "5, NULL, NULL, NULL");
  const governance::OpenStore open = [&] { return base::open_store(db_path); };
  const auto record_of = [&](const std::string& account) {
    return rows(record_columns + std::string("'disk-1' AND ") +
                (account.empty() ? "account_id IS NULL" : "account_id = '" + account + "'"));
  };
  const Answer assigned =
      call("assign_finding_owner_record", R"({"resourceId":"disk-1","provider":"AWS","ownerId":"o1","accountId":"a"})");
  ASSERT_TRUE(assigned.ok) << assigned.json;
  EXPECT_THAT(assigned.json, HasSubstr(R"("account_id":"a")"));
  governance::update_finding_lifecycle(open, "disk-1", {.provider = "AWS", .status = "in_progress", .account_id = "b"});
  EXPECT_EQ(record_of("a"), "assigned|o1|AWS|5|-|-|-|-|10|1760000000");
  EXPECT_EQ(record_of("b"), "in_progress|o2|AWS|5|1760000000|-|-|-|10|1760000000");
  EXPECT_EQ(record_of(""), "assigned|o2|AWS|5|-|-|-|-|10|20") << "what every other account's disk-1 shows";
  governance::update_finding_lifecycle(open, "disk-1", {.status = "triaged"});
  EXPECT_EQ(record_of(""), "triaged|o2|AWS|-|-|-|-|-|10|1760000000");
  // An account's record moves on from where it stands (triaged -> in_progress is refused).
  governance::update_finding_lifecycle(open, "disk-1", {.provider = "AWS", .status = "in_progress", .account_id = "a"});
  EXPECT_EQ(record_of("a"), "in_progress|o1|AWS|5|1760000000|-|-|-|10|1760000000");
  EXPECT_EQ(record_of("b"), "in_progress|o2|AWS|5|1760000000|-|-|-|10|1760000000");
}

TEST_F(GovernanceCommandTest, ConcurrentMovesOfOneFindingLoseNothing) {
  // From "verified" only one of "closed" and "in_progress" can win: each rules the other out.
  const store::StorePool pool = base::open_store(db_path);
  const governance::OpenStore open = [&] { return base::open_store(db_path); };
  for (int round = 0; round < 20; ++round) {
    exec("DELETE FROM finding_lifecycle");
    seed_record("r", "verified", "'o1'", "1, 2, 3, NULL");
    std::atomic<int> moved{0};
    std::barrier start(2);
    auto mover = [&](std::string status) {
      start.arrive_and_wait();
      try {
        governance::update_finding_lifecycle(open, "r", {.status = status});
        ++moved;
      } catch (const governance::Refusal& refusal) {
        EXPECT_EQ(refusal.status(), 409);
      }
    };
    std::jthread a(mover, "closed"), b(mover, "in_progress");
    a.join();
    b.join();
    EXPECT_EQ(moved.load(), 1) << "round " << round;
  }
}

TEST_F(GovernanceCommandTest, OwnerUpsertRules) {
  clock.set(now + 5);
  const struct {
    std::string payload;
    std::string stored;  // id|name|email|unit|role|active|created|updated
  } cases[] = {
      {R"({"id":" n1 ","displayName":" Nia ","role":" Manager ","email":" a@b ","orgUnitId":" u9 "})",
       "n1|Nia|a@b|u9|manager|1|1760000005|1760000005"},
      {R"({"id":"n2","displayName":"Ned","role":"admin"})", "n2|Ned|-|-|owner|1|1760000005|1760000005"},
      {R"({"id":"o2","displayName":"Bob B","role":"ADMIN","email":"  "})", "o2|Bob B|-|-|manager|1|1|1760000005"},
      {R"({"id":"gone","displayName":"Gus"})", "gone|Gus|-|-|owner|0|1|1760000005"},
      {R"({"id":"gone","displayName":"Gus","isActive":true,"role":"OWNER"})", "gone|Gus|-|-|owner|1|1|1760000005"},
      {R"({"id":"o1","displayName":"Ann","orgUnitId":null})", "o1|Ann|-|-|owner|1|1|1760000005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const Answer answer = call("upsert_finding_owner_record", c.payload);
    ASSERT_TRUE(answer.ok) << answer.json;
    const std::string id = json::parse(answer.json)["id"];
    EXPECT_EQ(rows("SELECT id || '|' || display_name || '|' || COALESCE(email, '-') || '|' || "
                   "COALESCE(org_unit_id, '-') || '|' || role || '|' || is_active || '|' || created_at || '|' || "
                   "updated_at AS v FROM finding_owners WHERE id = '" +
                   id + "'"),
              c.stored);
  }
  EXPECT_EQ(call("upsert_finding_owner_record", R"({"id":"  ","displayName":"x"})"),
            refused("id and display_name are required"));
  EXPECT_EQ(rows("SELECT display_name AS v FROM finding_owners ORDER BY is_active DESC, display_name"),
            "Ann|Bob B|Gus|Ned|Nia");
  EXPECT_EQ(
      answer_of("list_finding_owner_records")[0].dump(),
      R"({"created_at":1,"display_name":"Ann","email":null,"id":"o1","is_active":true,"org_unit_id":null,"role":"owner","updated_at":1760000005})");
}

TEST_F(GovernanceCommandTest, DeactivationHandsOverOpenFindings) {
  seed_record("a", "detected", "'o1'");
  seed_record("b", "verified", "'o1'");
  seed_record("c", "closed", "'o1'");
  const struct {
    std::string payload;
    std::string answer;  // refusal text, or the answer's JSON
    bool ok;
  } refusals[] = {
      {R"({"ownerId":" "})", "owner_id is required", false},
      {R"({"ownerId":"o1"})", "owner has open findings; transfer_to_owner_id is required before deactivation", false},
      {R"({"ownerId":"o1","transferToOwnerId":"  "})",
       "owner has open findings; transfer_to_owner_id is required before deactivation", false},
      {R"({"ownerId":" o1 ","transferToOwnerId":" o1"})", "transfer_to_owner_id must be different from owner_id",
       false},
      {R"({"ownerId":"o1","transferToOwnerId":"gone"})", "transfer_to_owner_id not found or inactive", false},
      {R"({"ownerId":"o1","transferToOwnerId":"nobody"})", "transfer_to_owner_id not found or inactive", false},
      {R"({"ownerId":"o2","transferToOwnerId":"o2"})", R"({"id":"o2","is_active":false,"migrated_open_findings":0})",
       true},
      {R"({"ownerId":"nobody"})", R"({"id":"nobody","is_active":false,"migrated_open_findings":0})", true},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(call("deactivate_finding_owner_record", c.payload), c.ok ? ok(c.answer) : refused(c.answer));
  }
  EXPECT_EQ(rows("SELECT owner_id AS v FROM finding_lifecycle ORDER BY resource_id"), "o1|o1|o1");

  // A failing last statement leaves the findings with their owner and the owner active.
  exec("UPDATE finding_owners SET is_active = 1 WHERE id = 'o2'");
  exec(
      "CREATE TRIGGER no_deactivation BEFORE UPDATE OF is_active ON finding_owners BEGIN SELECT RAISE(ABORT, "
      "'deactivation blocked'); END");
  const Answer blocked = call("deactivate_finding_owner_record", R"({"ownerId":"o1","transferToOwnerId":"o2"})");
  EXPECT_FALSE(blocked.ok);
  EXPECT_THAT(blocked.json, HasSubstr("deactivation blocked"));
  EXPECT_EQ(rows("SELECT owner_id || updated_at AS v FROM finding_lifecycle ORDER BY resource_id"), "o120|o120|o120");
  EXPECT_EQ(rows("SELECT is_active AS v FROM finding_owners WHERE id = 'o1'"), "1");

  exec("DROP TRIGGER no_deactivation");
  EXPECT_EQ(call("deactivate_finding_owner_record", R"({"ownerId":"o1","transferToOwnerId":" o2 "})"),
            ok(R"({"id":"o1","is_active":false,"migrated_open_findings":2})"));
  EXPECT_EQ(rows("SELECT owner_id || status || updated_at AS v FROM finding_lifecycle ORDER BY resource_id"),
            "o2detected1760000000|o2verified1760000000|o1closed20");
  EXPECT_EQ(rows("SELECT is_active || '|' || updated_at AS v FROM finding_owners WHERE id = 'o1'"), "0|1760000000");
}

TEST_F(GovernanceCommandTest, OrgUnitUpsertRules) {
  EXPECT_EQ(
      answer_of("upsert_org_unit_record", R"({"id":" u1 ","name":" Ops "})").dump(),
      R"({"created_at":1760000000,"id":"u1","is_active":true,"name":"Ops","parent_id":null,"updated_at":1760000000})");
  clock.set(now + 9);
  const struct {
    std::string payload;
    std::string stored;  // name|parent|active|created|updated
  } cases[] = {
      {R"({"id":"u1","name":"Ops 2","parentId":" u1 ","isActive":false})", "Ops 2|u1|0|1760000000|1760000009"},
      {R"({"id":"u1 ","name":"Ops 3","parentId":"   "})", "Ops 3|-|0|1760000000|1760000009"},
      {R"({"id":"u1","name":"Ops 4","parentId":"nowhere","isActive":true})", "Ops 4|nowhere|1|1760000000|1760000009"},
      {R"({"id":"u1","name":"Ops 5"})", "Ops 5|-|1|1760000000|1760000009"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    ASSERT_TRUE(call("upsert_org_unit_record", c.payload).ok);
    EXPECT_EQ(rows("SELECT name || '|' || COALESCE(parent_id, '-') || '|' || is_active || '|' || created_at || '|' || "
                   "updated_at AS v FROM org_units"),
              c.stored);
  }
  answer_of("upsert_org_unit_record", R"({"id":"u2","name":"alpha"})");
  answer_of("upsert_org_unit_record", R"({"id":"u3","name":"Zeta"})");
  answer_of("upsert_org_unit_record", R"({"id":"u4","name":"Beta","isActive":false})");
  std::vector<std::string> names;
  for (const auto& unit : answer_of("list_org_unit_records")) names.push_back(unit["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Ops 5", "Zeta", "alpha", "Beta"}));
}

TEST_F(CommandTest, BlankNamesAreRefusedBeforeTheStoreOpens) {
  std::filesystem::create_directories(db_path);  // a store that cannot be opened
  EXPECT_EQ(call("upsert_org_unit_record", R"({"id":"  ","name":"x"})"), refused("id and name are required"));
  EXPECT_EQ(call("upsert_org_unit_record", R"({"id":"a","name":""})"), refused("id and name are required"));
  EXPECT_EQ(call("upsert_finding_owner_record", R"({"id":"a","displayName":" "})"),
            refused("id and display_name are required"));
  EXPECT_FALSE(call("list_org_unit_records").ok);
}

TEST_F(GovernanceCommandTest, LifecycleSummaryByOrganisationUnit) {
  exec(
      "INSERT INTO finding_owners (id, display_name, org_unit_id, created_at, updated_at) VALUES "
      "('a1', 'A', 'ua', 1, 1), ('b1', 'B', 'ub', 1, 1), ('g1', 'G', 'ug', 1, 1), ('x1', 'X', 'missing', 1, 1)");
  exec(
      "INSERT INTO org_units (id, name, is_active, created_at, updated_at) VALUES ('ua', 'Alpha', 1, 1, 1), "
      "('ub', 'Beta', 0, 1, 1), ('ug', 'Gamma', 1, 1, 1), ('u1', 'One', 1, 1, 1), ('idle', 'Idle', 1, 1, 1)");
  EXPECT_EQ(call("get_org_unit_lifecycle_summary"), ok("[]"));
  int n = 0;
  auto add = [&](const std::string& owner, const std::string& status) {
    seed_record("r" + std::to_string(n++), status, owner);
  };
  for (const char* s : {"detected", "triaged", "closed"}) add("'a1'", s);
  for (const char* s : {"assigned", "Closed", "reopened"}) add("'b1'", s);
  for (const char* s : {"in_progress", "verified", "verified", "closed", "detected"}) add("'g1'", s);
  add("NULL", "detected");
  add("'nobody'", "triaged");
  add("'o2'", "assigned");  // an owner without a unit
  add("'x1'", "closed");
  add("'o1'", "closed");  // unit u1
  EXPECT_EQ(
      call("get_org_unit_lifecycle_summary"),
      ok(R"([{"org_unit_id":"ug","org_unit_name":"Gamma","detected":1,"triaged":0,"assigned":0,"in_progress":1,"verified":2,"closed":1,"total":5},)"
         R"({"org_unit_id":"ua","org_unit_name":"Alpha","detected":1,"triaged":1,"assigned":0,"in_progress":0,"verified":0,"closed":1,"total":3},)"
         R"({"org_unit_id":"ub","org_unit_name":"Beta","detected":0,"triaged":0,"assigned":1,"in_progress":0,"verified":0,"closed":0,"total":3},)"
         R"({"org_unit_id":"unassigned-org","org_unit_name":"Unassigned","detected":1,"triaged":1,"assigned":1,"in_progress":0,"verified":0,"closed":0,"total":3},)"
         R"({"org_unit_id":"u1","org_unit_name":"One","detected":0,"triaged":0,"assigned":0,"in_progress":0,"verified":0,"closed":1,"total":1},)"
         R"({"org_unit_id":"missing","org_unit_name":"Unassigned","detected":0,"triaged":0,"assigned":0,"in_progress":0,"verified":0,"closed":1,"total":1}])"));
  // A unit with the bucket's id lends it its name.
  exec("INSERT INTO org_units (id, name, created_at, updated_at) VALUES ('unassigned-org', 'Nobody''s', 1, 1)");
  EXPECT_THAT(call("get_org_unit_lifecycle_summary").json,
              HasSubstr(R"("org_unit_id":"unassigned-org","org_unit_name":"Nobody's")"));
}

std::string package(const std::string& extra, const std::string& manifest = R"({\"b\":1,\"a\":[2]})") {
  return R"({"payload":{)" + extra +
         R"("scope_type":" team ","audience":" ops\nforged=1 ","include_sensitive_fields":true,"findings_count":-3,)"
         R"("identified_savings_monthly":1234.5,"estimated_co2e_kg_monthly":7,"summary_filename":"s.txt",)"
         R"("findings_filename":"f.csv","manifest_filename":"m.json","summary_text":"S","findings_csv":"a,b",)"
         R"("manifest_json":")" +
         manifest + R"("}})";
}

TEST_F(GovernanceCommandTest, HandoffPackagesAreStoredOnceAndReadBack) {
  const json::Value created = answer_of("create_handoff_package_record", package(R"("package_id":"  p1  ",)"));
  EXPECT_EQ(rows("SELECT target || ' ' || details AS v FROM audit_logs WHERE action = 'HANDOFF_PACKAGE_CREATED'"),
            "p1 scope_type=team audience=ops\\nforged=1 findings=0 savings_monthly=1234.50 sensitive=true");
  const Answer duplicate = call("create_handoff_package_record", package(R"("package_id":"p1",)"));
  EXPECT_FALSE(duplicate.ok);
  EXPECT_THAT(duplicate.json, HasSubstr("UNIQUE constraint failed: handoff_packages.id"));

  EXPECT_EQ(
      call("get_handoff_package_record", R"({"packageId":" p1 "})"),
      ok(R"({"package_id":"p1","scope_type":"team","audience":"ops\nforged=1","include_sensitive_fields":true,)"
         R"("findings_count":0,"identified_savings_monthly":1234.5,"estimated_co2e_kg_monthly":7.0,)"
         R"("created_at":1760000000,"artifacts":{"summary_txt":"s.txt","findings_csv":"f.csv",)"
         R"("manifest_json":"m.json"},"summary_text":"S","findings_csv":"a,b","manifest_json":{"a":[2],"b":1}})"));
  EXPECT_EQ(call("get_handoff_package_record", R"({"packageId":" "})"), refused("handoff package id not found"));
  json::Value detail = answer_of("get_handoff_package_record", R"({"packageId":"p1"})");
  for (const char* key : {"summary_text", "findings_csv", "manifest_json"}) detail.erase(key);
  EXPECT_EQ(detail, created);  // the summary is the detail less its three texts

  const struct {
    std::string id, manifest, read_back;
  } manifests[] = {{"m1", "", "{}"},
                   {"m2", "[1] x", "{}"},
                   {"m3", " [1, {\\\"z\\\":0, \\\"y\\\":1}] ", R"([1,{"y":1,"z":0}])"},
                   {"m4", "\\\"text\\\"", R"("text")"},
                   {"m5", "{\\\"k\\\":1,\\\"k\\\":2}", R"({"k":2})"}};
  for (const auto& m : manifests) {
    SCOPED_TRACE(m.id);
    answer_of("create_handoff_package_record", package(R"("package_id":")" + m.id + "\",", m.manifest));
    EXPECT_EQ(answer_of("get_handoff_package_record", R"({"packageId":")" + m.id + "\"}")["manifest_json"].dump(),
              m.read_back);
  }

  // Generated ids; the list is newest first, then by id descending.
  const std::string id1 = answer_of("create_handoff_package_record", package(""))["package_id"];
  const std::string id2 = answer_of("create_handoff_package_record", package(R"("package_id":null,)"))["package_id"];
  EXPECT_THAT(id1,
              ::testing::MatchesRegex("handoff_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_NE(id1, id2);
  clock.set(now + 1);
  answer_of("create_handoff_package_record", package(R"("package_id":"late",)"));
  const json::Value list = answer_of("list_handoff_package_records");
  std::vector<std::string> ids;
  for (const auto& item : list) ids.push_back(item["package_id"]);
  std::vector<std::string> expected{"p1", "m1", "m2", "m3", "m4", "m5", id1, id2};
  std::sort(expected.rbegin(), expected.rend());
  expected.insert(expected.begin(), "late");
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(list[0].dump(), R"({"artifacts":{"findings_csv":"f.csv","manifest_json":"m.json","summary_txt":"s.txt"},)"
                            R"("audience":"ops\nforged=1","created_at":1760000001,"estimated_co2e_kg_monthly":7.0,)"
                            R"("findings_count":0,"identified_savings_monthly":1234.5,"include_sensitive_fields":true,)"
                            R"("package_id":"late","scope_type":"team"})");
}

TEST_F(GovernanceCommandTest, HandoffCreateRefusalsAndAuditFailure) {
  EXPECT_EQ(call("create_handoff_package_record", R"({"payload":{"scope_type":"a"}})"),
            refused("missing field `audience`"));
  std::string fractional = package("");
  fractional.replace(fractional.find("-3"), 2, "1.5");
  EXPECT_THAT(call("create_handoff_package_record", fractional).json,
              HasSubstr("invalid type: floating point `1.5`, expected i64"));
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM handoff_packages"), "0");

  exec("CREATE TRIGGER no_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'audit blocked'); END");
  const Answer answer = call("create_handoff_package_record", package(R"("package_id":"kept","extra_key":[1],)"));
  EXPECT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(rows("SELECT id AS v FROM handoff_packages"), "kept");
}

TEST_F(GovernanceCommandTest, GovernanceStatsFromStoreAndDemonstration) {
  exec(
      "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, scan_meta) VALUES "
      "(1760000000, 0, 0, 'completed', '[{\"id\":\"a\",\"provider\":\"AWS\",\"region\":\"r\",\"resource_type\":\"t\","
      "\"details\":\"d\",\"estimated_monthly_cost\":10}]', '{\"scanned_accounts\":[\"prod\"]}')");
  seed_record("r1", "closed");
  json::Value stats = answer_of("get_governance_stats", R"({"windowDays":7})");
  EXPECT_EQ(stats["window_days"], 7);
  EXPECT_EQ(stats["scorecard"]["identified_savings"], 10.0);
  EXPECT_EQ(stats["scorecard"]["lifecycle_closed"], 1);

  // Lifecycle rows that cannot be read count as none; the history still answers.
  exec("UPDATE finding_lifecycle SET created_at = 'soon'");
  stats = answer_of("get_governance_stats", "{}");
  EXPECT_EQ(stats["window_days"], 30);
  EXPECT_EQ(stats["scorecard"]["scan_runs"], 1);
  EXPECT_EQ(stats["scorecard"]["lifecycle_total"], 0);
}

TEST_F(CommandTest, DemonstrationStatsNeverOpenTheStore) {
  std::filesystem::create_directories(db_path);  // a store that cannot be opened
  const Answer answer = call("get_governance_stats", R"({"demoMode":true,"windowDays":365})");
  ASSERT_TRUE(answer.ok) << answer.json;
  const json::Value stats = json::parse(answer.json);
  EXPECT_EQ(stats["window_days"], 90);
  EXPECT_EQ(stats["scorecard"]["scan_runs"], 83);
  EXPECT_EQ(stats["scorecard"]["lifecycle_total"], 0);
  EXPECT_EQ(stats["scorecard"]["closure_rate_pct"], 0.0);
  EXPECT_EQ(call("get_governance_stats", R"({"demoMode":true})"), call("get_governance_stats", R"({"demoMode":true})"));
  EXPECT_FALSE(call("get_governance_stats", R"({"demoMode":false})").ok);
}

}  // namespace
}  // namespace veydrin::store_commands::testing
