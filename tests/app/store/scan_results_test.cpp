#include "app/store/scan_results.h"

#include <chrono>
#include <thread>

#include "tests/app/store/store_fixture.h"
#include "tests/support/full_disk.h"

namespace veydrin::store::testing {
namespace {

WastedResource finding(std::string id, double cost, std::string details = "d") {
  return {.id = std::move(id),
          .provider = "AWS",
          .region = "eu-west-1",
          .resource_type = "EBS Volume",
          .details = std::move(details),
          .estimated_monthly_cost = cost,
          .action_type = "DELETE"};
}

TEST_F(StoreTest, SaveScanResultsReplacesTheListAndKeepsSharedIds) {
  auto pool = open();
  save_scan_results(pool, {finding("a", 1), finding("b", 2)});
  std::vector<WastedResource> second = {finding("i-1", 3, "idle"), finding("i-1", 4, "oversized"), finding("c", 5)};
  save_scan_results(pool, second);
  EXPECT_EQ(get_scan_results(pool), second);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT scanned_at) AS n FROM scanned_resources"), 1);
  save_scan_results(pool, {});
  EXPECT_TRUE(get_scan_results(pool).empty());
}

TEST_F(StoreTest, FailedSaveKeepsThePreviousList) {
  auto pool = open();
  save_scan_results(pool, {finding("a", 1)});
  // A trigger stands in for any failure in the middle of the save.
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON scanned_resources WHEN NEW.id = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  try {
    save_scan_results(pool, {finding("ok", 2), finding("bad", 3)});
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "error returned from database: (code: 1811) refused");
  }
  EXPECT_EQ(get_scan_results(pool), std::vector<WastedResource>{finding("a", 1)});
}

// A finished scan's history row and findings are one change: failed findings take the row with
// them, while a row that alone fails leaves the findings saved and no id.
TEST_F(StoreTest, ScanOutcomeIsSavedTogether) {
  auto pool = open();
  save_scan_results(pool, {finding("a", 1)});
  exec(
      "CREATE TRIGGER refuse_finding BEFORE INSERT ON scanned_resources WHEN NEW.id = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(save_scan_outcome(pool, {finding("bad", 3)}, 3, 1, "{}"), Error);
  EXPECT_TRUE(get_scan_history(pool).empty());
  EXPECT_EQ(get_scan_results(pool), std::vector<WastedResource>{finding("a", 1)});

  auto id = save_scan_outcome(pool, {finding("b", 2)}, 2, 1, R"({"k":1})");
  ASSERT_TRUE(id);
  auto history = get_scan_history(pool);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].id, *id);
  EXPECT_EQ(history[0].scan_meta, R"({"k":1})");

  exec("CREATE TRIGGER refuse_row BEFORE INSERT ON scan_history BEGIN SELECT RAISE(ABORT, 'no row'); END");
  EXPECT_EQ(save_scan_outcome(pool, {finding("c", 4)}, 4, 1, "{}"), std::nullopt);
  EXPECT_EQ(get_scan_results(pool), std::vector<WastedResource>{finding("c", 4)});
  EXPECT_EQ(get_scan_history(pool).size(), 1u);
}

// The disk fills up while a scan's outcome is saved, its findings more than a connection keeps
// in memory, so that SQLite writes in the middle of the save and, finding no room, ends the
// transaction itself. The save fails in SQLite's own words for a full disk (not with a savepoint
// that is gone), the previous findings and history stay, and once there is room again the same
// save goes through.
TEST_F(StoreTest, AFullDiskFailsTheScansSaveInItsOwnWordsAndLosesNothing) {
  veydrin::testing::FullDisk disk;
  auto pool = open();
  ASSERT_TRUE(save_scan_outcome(pool, {finding("a", 1)}, 1, 1, "{}"));
  std::vector<WastedResource> large;
  for (int i = 0; i < 20'000; ++i) large.push_back(finding("r-" + std::to_string(i), 1, std::string(300, 'd')));
  for (const bool during_the_history_row : {true, false}) {
    SCOPED_TRACE(during_the_history_row);
    disk.fill();
    try {
      save_scan_outcome(pool, during_the_history_row ? large : std::vector<WastedResource>{finding("b", 2)}, 2, 1,
                        "{}");
      ADD_FAILURE() << "saved on a full disk";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "error returned from database: (code: 13) database or disk is full");
      EXPECT_TRUE(e.full());
    }
    EXPECT_GT(disk.refused(), 0);
    disk.make_room();
    EXPECT_EQ(get_scan_results(pool), std::vector<WastedResource>{finding("a", 1)});
    EXPECT_EQ(get_scan_history(pool).size(), 1u);
  }
  ASSERT_TRUE(save_scan_outcome(pool, large, 20'000, 20'000, "{}"));
  EXPECT_EQ(get_scan_results(pool).size(), large.size());
  EXPECT_EQ(get_scan_history(pool).size(), 2u);
}

TEST_F(StoreTest, UndecodableFindingValuesReadAsDefaults) {
  auto pool = open();
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at, action_type) VALUES ('x', 'p', 'r', 't', 'd', 'not a number', 1, X'00')");
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at, action_type) VALUES (X'35', 'p', 'r', 't', 'd', 1.0, 1, NULL)");
  auto results = get_scan_results(pool);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].estimated_monthly_cost, 0.0);
  EXPECT_EQ(results[0].action_type, "DELETE");
  EXPECT_EQ(results[1].id, "");
  EXPECT_EQ(results[1].action_type, "DELETE") << "a row stored without an action";
}

std::vector<WastedResource> joined(std::vector<std::vector<WastedResource>> parts) {
  std::vector<WastedResource> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

constexpr std::size_t kOneReader = std::size_t{1} << 40;

// A large list is read in ranges of rowids on several connections; joined, the parts are the
// list one connection reads, row for row: rows taken out between others, rows far before and
// after the rest (the outer ranges are open), undecodable values and NULLs.
TEST_F(StoreTest, AListReadInPartsIsTheListReadAtOnce) {
  auto pool = open();
  std::vector<WastedResource> findings;
  for (int i = 0; i < 60; ++i)
    findings.push_back(finding("r-" + std::to_string(i), i * 1.5, "idle " + std::to_string(i)));
  findings[7].account_id = "acct-1";
  findings[8].account_name = "Prod";
  save_scan_results(pool, findings);
  mark_resource_handled(pool, "r-10", "AWS", std::nullopt);
  mark_resource_handled(pool, "r-31", "AWS", std::nullopt);
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at, action_type, position) VALUES ('early', 'p', 'r', 't', 'd', 'not a number', 1, NULL, -3), "
      "('late', 'p', 'r', 't', X'00', 2.0, 1, 'STOP', 75)");

  const std::vector<WastedResource> at_once = get_scan_results(pool);
  ASSERT_EQ(at_once.size(), 60u);
  EXPECT_EQ(at_once.front().id, "early");
  EXPECT_EQ(at_once.back().details, "");
  for (std::size_t rows_per_reader : {4, 7, 25}) {
    std::vector<std::vector<WastedResource>> parts = get_scan_results_in_parts(pool, rows_per_reader);
    EXPECT_GT(parts.size(), 1u) << rows_per_reader;
    EXPECT_EQ(joined(std::move(parts)), at_once) << rows_per_reader;
  }
  EXPECT_EQ(get_scan_results_in_parts(pool, kOneReader).size(), 1u);
}

// Every part reads the same commit: while another connection keeps replacing the list, each
// read in parts is one whole list, never the start of one and the end of another.
TEST_F(StoreTest, AListReadInPartsWhileItIsReplacedIsOneList) {
  auto pool = open();
  std::vector<WastedResource> first, second;
  for (int i = 0; i < 48; ++i) first.push_back(finding("a-" + std::to_string(i), i));
  for (int i = 0; i < 40; ++i) second.push_back(finding("b-" + std::to_string(i), i));
  save_scan_results(pool, first);
  std::jthread writer([&](std::stop_token stop) {
    const StorePool own = open();
    for (int i = 0; !stop.stop_requested(); ++i) {
      save_scan_results(own, i % 2 ? first : second);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < 300; ++i) {
    const std::vector<WastedResource> read = joined(get_scan_results_in_parts(pool, 6));
    if (read != first && read != second) {
      ADD_FAILURE() << "read " << read.size() << " findings of two lists";
      break;
    }
  }
}

TEST_F(StoreTest, ScanHistoryAppendsAndListsNewestFirst) {
  auto pool = open();
  EXPECT_EQ(save_scan_history(pool, {}, 0.0, 0, "{}"), 1);
  EXPECT_EQ(save_scan_history(pool, {finding("a", 1.5)}, 1.5, 1, R"({"accounts":1})"), 2);
  exec("UPDATE scan_history SET scanned_at = 100 WHERE id = 1");
  auto history = get_scan_history(pool);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].id, 2);
  EXPECT_EQ(history[0].status, "completed");
  EXPECT_EQ(
      history[0].results_json,
      R"([{"id":"a","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume","details":"d","estimated_monthly_cost":1.5,"action_type":"DELETE"}])");
  EXPECT_EQ(history[0].scan_meta, R"({"accounts":1})");
  EXPECT_EQ(history[1].results_json, "[]");
}

// Two scans stored in the same second: the later one is the newest, in the listing and for the
// latest completed summary, whatever order the engine would otherwise give.
TEST_F(StoreTest, ScanHistoryOfTheSameSecondListsTheLaterFirst) {
  auto pool = open();
  save_scan_history(pool, {}, 0.0, 0, R"({"n":1})");
  save_scan_history(pool, {}, 0.0, 0, R"({"n":2})");
  save_scan_history(pool, {}, 0.0, 0, R"({"n":3})");
  exec("UPDATE scan_history SET scanned_at = 500");
  auto history = get_scan_history(pool);
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].id, 3);
  EXPECT_EQ(history[1].id, 2);
  EXPECT_EQ(history[2].id, 1);
  EXPECT_EQ(latest_completed_scan_meta(pool), R"({"n":3})");
}

TEST_F(StoreTest, ScanHistoryFailsOnAnUndecodableRow) {
  auto pool = open();
  save_scan_history(pool, {}, 0.0, 0, "{}");
  struct Case {
    std::string update;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"total_waste = 'x'",
            "error occurred while decoding column \"total_waste\": mismatched types; expected REAL, found TEXT"},
           {"resource_count = 1.5",
            "error occurred while decoding column \"resource_count\": mismatched types; expected INTEGER, found REAL"},
           {"results_json = X'07'",
            "error occurred while decoding column \"results_json\": mismatched types; expected TEXT, found BLOB"},
           {"status = CAST(X'C328' AS TEXT)",
            "error occurred while decoding column \"status\": invalid utf-8 sequence"},
       }) {
    exec("UPDATE scan_history SET " + c.update);
    try {
      get_scan_history(pool);
      ADD_FAILURE() << c.update;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    exec("DELETE FROM scan_history");
    save_scan_history(pool, {}, 0.0, 0, "{}");
  }
}

TEST_F(StoreTest, HandledResources) {
  auto pool = open();
  EXPECT_TRUE(get_handled_resources(pool).empty());
  exec(
      "INSERT INTO handled_resources (resource_id, provider, handled_at, note) VALUES ('vol-1', 'AWS', 1, NULL), "
      "('vol-2', 'AWS', 2, 'n')");
  EXPECT_EQ(get_handled_resources(pool), (std::vector<std::string>{"vol-1", "vol-2"}));
}

WastedResource of_account(std::string id, std::string provider, std::optional<std::string> account) {
  WastedResource out = finding(std::move(id), 1);
  out.provider = std::move(provider);
  out.account_id = std::move(account);
  return out;
}

std::string ids_and_accounts(const std::vector<WastedResource>& findings) {
  std::string out;
  for (const WastedResource& f : findings) out += f.id + "@" + f.account_id.value_or("-") + " ";
  return out;
}

// Two projects each have a `disk-1`: a mark that names its account takes that project's finding
// alone and keeps its own row beside the other project's; a mark without an account is every
// finding's of that id, as marks always were, and replaces only the earlier mark without one.
TEST_F(StoreTest, AHandledMarkOfOneAccountLeavesTheOtherAccountsFinding) {
  auto pool = open();
  save_scan_results(pool, {of_account("disk-1", "GCP", "proj-a"), of_account("disk-1", "GCP", "proj-b"),
                           of_account("disk-1", "AWS", "proj-a"), of_account("disk-2", "GCP", std::nullopt)});
  mark_resource_handled(pool, "disk-1", "GCP", "first", "proj-a");
  EXPECT_EQ(ids_and_accounts(get_scan_results(pool)), "disk-1@proj-b disk-1@proj-a disk-2@- ")
      << "the other project's disk, and the same account's disk of another provider, stay";
  mark_resource_handled(pool, "disk-1", "GCP", "again", "proj-a");
  mark_resource_handled(pool, "disk-1", "GCP", std::nullopt, "");  // an empty account is none
  mark_resource_handled(pool, "disk-9", "GCP", "one", std::nullopt);
  mark_resource_handled(pool, "disk-9", "AWS", "two", std::nullopt);
  EXPECT_EQ(ids_and_accounts(get_scan_results(pool)), "disk-2@- ") << "a mark without an account takes every disk-1";
  EXPECT_EQ(text("SELECT group_concat(resource_id || '/' || provider || '/' || IFNULL(account_id, '-') || '/' || "
                 "IFNULL(note, '-'), ' ') AS v FROM (SELECT * FROM handled_resources ORDER BY rowid)"),
            "disk-1/GCP/proj-a/again disk-1/GCP/-/- disk-9/AWS/-/two");
  std::vector<std::string> marks;
  for (const HandledMark& mark : get_handled_marks(pool))
    marks.push_back(mark.resource_id + "/" + mark.provider + "/" + mark.account_id.value_or("-"));
  EXPECT_EQ(marks, (std::vector<std::string>{"disk-1/GCP/proj-a", "disk-1/GCP/-", "disk-9/AWS/-"}));
}

TEST_F(StoreTest, DashboardTotals) {
  auto pool = open();
  EXPECT_EQ(json::to_json(get_stats(pool)),
            R"({"total_savings":0.0,"wasted_resource_count":0,"cleanup_count":0,"history":[]})");
  save_scan_results(pool, {finding("a", 1.25), finding("a", 2.5)});
  exec(
      "INSERT INTO cleanup_history (resource_id, resource_type, saved_amount, cleaned_at) VALUES "
      "('x', 'EBS', 10.0, 200), ('y', 'EBS', 5.5, 100)");
  DashboardStats stats = get_stats(pool);
  EXPECT_EQ(stats.total_savings, 3.75);
  EXPECT_EQ(stats.wasted_resource_count, 2);
  EXPECT_EQ(stats.cleanup_count, 2);
  EXPECT_EQ(json::to_json(stats),
            R"({"total_savings":3.75,"wasted_resource_count":2,"cleanup_count":2,"history":[[100,5.5],[200,15.5]]})");
  exec(
      "INSERT INTO cleanup_history (resource_id, resource_type, saved_amount, cleaned_at) VALUES ('z', 'EBS', 'x', "
      "300)");
  EXPECT_EQ(get_stats(pool).history.back().running_total, 15.5);
}

}  // namespace
}  // namespace veydrin::store::testing
