#include <gtest/gtest.h>

#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

constexpr const char* two_of_one_resource =
    R"([{"id":"i-1","provider":"AWS","region":"eu-west-1","resource_type":"EC2 Instance","details":"idle","estimated_monthly_cost":3.5,"action_type":"DELETE"},)"
    R"({"id":"i-1","provider":"AWS","region":"eu-west-1","resource_type":"EC2 Instance","details":"oversized","estimated_monthly_cost":2.0,"action_type":"RIGHTSIZE"},)"
    R"({"id":"vol-2 ","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume","details":"unattached","estimated_monthly_cost":0.25,"action_type":"DELETE"}])";

TEST_F(CommandTest, ReplaceStoresTheListWholeAndGetAnswersItInOrder) {
  EXPECT_EQ(call("get_scan_results"), ok("[]"));
  EXPECT_EQ(call("replace_scan_results", std::string(R"({"resources":)") + two_of_one_resource + "}"), ok("null"));
  EXPECT_EQ(call("get_scan_results"), ok(two_of_one_resource));
  EXPECT_EQ(rows("SELECT DISTINCT scanned_at AS v FROM scanned_resources"), std::to_string(now));

  // A finding sent without its action reads as "DELETE", and so does a row stored with NULL.
  EXPECT_EQ(call("replace_scan_results", R"({"resources":[{"id":"a","provider":"GCP","region":"r",)"
                                         R"("resource_type":"Idle VM","details":"","estimated_monthly_cost":1}]})"),
            ok("null"));
  exec("UPDATE scanned_resources SET action_type = NULL");
  EXPECT_EQ(call("get_scan_results"), ok(R"([{"id":"a","provider":"GCP","region":"r","resource_type":"Idle VM",)"
                                         R"("details":"","estimated_monthly_cost":1.0,"action_type":"DELETE"}])"));

  EXPECT_EQ(call("replace_scan_results", R"({"resources":[]})"), ok("null"));
  EXPECT_EQ(call("get_scan_results"), ok("[]"));
}

TEST_F(CommandTest, ClearEmptiesOnlyTheCurrentFindingsAndRecordsIt) {
  create_store();
  exec("INSERT INTO handled_resources (resource_id, provider, handled_at, note) VALUES ('h', 'AWS', 1, NULL)");
  exec("INSERT INTO scan_history (scanned_at, total_waste, resource_count, results_json) VALUES (1, 0, 0, '[]')");
  EXPECT_EQ(call("replace_scan_results", std::string(R"({"resources":)") + two_of_one_resource + "}"), ok("null"));
  EXPECT_EQ(call("clear_scan_results"), ok("null"));
  EXPECT_EQ(call("clear_scan_results"), ok("null"));  // an empty list is still recorded
  EXPECT_EQ(call("get_scan_results"), ok("[]"));
  EXPECT_EQ(rows("SELECT action || ',' || target || ',' || details || ',' || created_at AS v FROM audit_logs"),
            "RESET,ALL,Cleared all scan results," + std::to_string(now) + "|RESET,ALL,Cleared all scan results," +
                std::to_string(now));
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM handled_resources"), "1");
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM scan_history"), "1");
}

TEST_F(CommandTest, MarkHandledRecordsTheIdAndDropsEveryFindingOfIt) {
  EXPECT_EQ(call("replace_scan_results", std::string(R"({"resources":)") + two_of_one_resource + "}"), ok("null"));
  EXPECT_EQ(call("mark_resource_handled", R"({"id":"i-1","provider":"AWS","note":"Manual"})"), ok("null"));
  EXPECT_EQ(call("mark_resource_handled", R"({"id":"vol-2","provider":"AWS","note":null})"), ok("null"));
  EXPECT_EQ(call("mark_resource_handled", R"({"id":"gone","provider":"Azure"})"), ok("null"));
  EXPECT_EQ(rows("SELECT id AS v FROM scanned_resources"), "vol-2 ") << "ids are compared exactly";
  EXPECT_EQ(rows("SELECT resource_id || ',' || provider || ',' || handled_at || ',' || IFNULL(note, 'NULL') AS v "
                 "FROM handled_resources ORDER BY resource_id"),
            "gone,Azure," + std::to_string(now) + ",NULL|i-1,AWS," + std::to_string(now) + ",Manual|vol-2,AWS," +
                std::to_string(now) + ",NULL");

  // Marking again replaces the mark.
  clock.set(now + 5);
  EXPECT_EQ(call("mark_resource_handled", R"({"id":"i-1","provider":"GCP"})"), ok("null"));
  EXPECT_EQ(rows("SELECT provider || ',' || handled_at || ',' || IFNULL(note, 'NULL') AS v FROM handled_resources "
                 "WHERE resource_id = 'i-1'"),
            "GCP," + std::to_string(now + 5) + ",NULL");
}

TEST_F(CommandTest, ChangesOnAReadOnlyFileAnswerTheDatabaseTextAndChangeNothing) {
  EXPECT_EQ(call("replace_scan_results", std::string(R"({"resources":)") + two_of_one_resource + "}"), ok("null"));
  make_read_only();
  const auto readonly = refused("error returned from database: (code: 8) attempt to write a readonly database");
  EXPECT_EQ(call("replace_scan_results", R"({"resources":[]})"), readonly);
  EXPECT_EQ(call("clear_scan_results"), readonly);
  EXPECT_EQ(call("mark_resource_handled", R"({"id":"i-1","provider":"AWS"})"), readonly);
  EXPECT_EQ(call("get_scan_results"), ok(two_of_one_resource));
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM handled_resources"), "0");
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM audit_logs"), "0");
}

// A failure between the mark and the removal leaves neither, and the audit row of a clear
// stands or falls with the clear.
TEST_F(CommandTest, PairedChangesFailTogether) {
  EXPECT_EQ(call("replace_scan_results", std::string(R"({"resources":)") + two_of_one_resource + "}"), ok("null"));
  exec("CREATE TRIGGER keep BEFORE DELETE ON scanned_resources BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_EQ(call("mark_resource_handled", R"({"id":"i-1","provider":"AWS"})"),
            refused("error returned from database: (code: 1811) kept"));
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM handled_resources"), "0");
  exec("DROP TRIGGER keep");
  exec("CREATE TRIGGER quiet BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'no audit'); END");
  EXPECT_EQ(call("clear_scan_results"), refused("error returned from database: (code: 1811) no audit"));
  EXPECT_EQ(call("get_scan_results"), ok(two_of_one_resource));
}

TEST_F(CommandTest, AStoreThatCannotBeOpenedAnswersItsText) {
  std::filesystem::create_directories(db_path);  // a folder where the file should be
  const Answer answer = call("get_scan_results");
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.json.find("unable to open database file"), std::string::npos) << answer.json;
}

}  // namespace
}  // namespace veydrin::store_commands::testing
