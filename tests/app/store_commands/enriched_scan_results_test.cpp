#include "app/store_commands/enriched_scan_results.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "app/base/store_access.h"
#include "app/store/scan_results.h"
#include "app/store_commands/findings_view.h"
#include "core/json/value.h"
#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

struct EnrichedTest : CommandTest {
  std::vector<EnrichedScanResult> enriched() {
    const Answer answer = call("get_enriched_scan_results");
    EXPECT_TRUE(answer.ok) << answer.json;
    return answer.ok ? json::from_text<std::vector<EnrichedScanResult>>(answer.json)
                     : std::vector<EnrichedScanResult>{};
  }
  void history(std::int64_t scanned_at, const std::string& status, const std::string& scan_meta_sql) {
    exec(
        "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, scan_meta) VALUES (" +
        std::to_string(scanned_at) + ", 0, 0, '" + status + "', '[]', " + scan_meta_sql + ")");
  }
};

constexpr const char* findings =
    R"json({"resources":[)json"
    R"json({"id":"vol-1 ","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume",)json"
    R"json("details":"Unattached volume (100 GB)","estimated_monthly_cost":8,"action_type":"DELETE"},)json"
    R"json({"id":"i-2","provider":"AWS","region":"eu-west-1","resource_type":"EC2 Instance","details":"Idle",)json"
    R"json("estimated_monthly_cost":30,"action_type":"RIGHTSIZE"},)json"
    R"json({"id":"c-3","provider":"GCP","region":"us-central1","resource_type":"External IP","details":"",)json"
    R"json("estimated_monthly_cost":0,"action_type":"DELETE"}]})json";

// Keys of the findings above, as the scan that found them stored them (fields trimmed).
constexpr const char* attributing_meta =
    "'{\"resource_attribution\":{"
    "\"AWS|eu-west-1|EBS Volume|vol-1|DELETE\":{\"account_id\":\"\",\"account_name\":\" Azure (Prod) \"},"
    "\"AWS|eu-west-1|EC2 Instance|i-2|RIGHTSIZE\":{\"account_id\":\"aws_local:dev\",\"account_name\":\"AWS (dev)\"}},"
    "\"scanned_accounts\":[\"AWS (dev)\"]}'";
constexpr const char* everything_elsewhere =
    "'{\"resource_attribution\":{"
    "\"AWS|eu-west-1|EBS Volume|vol-1|DELETE\":{\"account_id\":\"old\",\"account_name\":\"Old\"},"
    "\"GCP|us-central1|External IP|c-3|DELETE\":{\"account_id\":\"old\",\"account_name\":\"Old\"}}}'";

TEST_F(EnrichedTest, AccountsFromTheLatestCompletedScanAndLifecycleByExactId) {
  create_store();
  history(300, "failed", everything_elsewhere);
  EXPECT_EQ(call("get_enriched_scan_results"), ok("[]")) << "no findings, whatever the history holds";
  history(200, "COMPLETED", attributing_meta);
  history(100, "completed", everything_elsewhere);
  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, due_at, reopen_reason, created_at, "
      "updated_at) VALUES "
      "('vol-1', 'AWS', 'assigned', 'o-1', NULL, NULL, 1, 1), "
      "('i-2', 'AWS', 'closed', '  ', " +
      std::to_string(now - 1) +
      ", NULL, 1, 2), "
      "('c-3', 'GCP', '', 'o-2', " +
      std::to_string(now) + ", 'reopened by hand', 1, 3)");
  ASSERT_EQ(call("replace_scan_results", findings), ok("null"));

  const Answer answer = call("get_enriched_scan_results");
  // Every key in its place; empty attribution texts and missing records are null.
  EXPECT_EQ(
      answer.json.substr(0, answer.json.find("},{") + 1),
      R"([{"id":"vol-1 ","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume",)"
      R"json("details":"Unattached volume (100 GB)","estimated_monthly_cost":8.0,"action_type":"DELETE",)json"
      R"json("account_id":null,"account_name":"Azure (Prod)",)json"
      R"("detection_reason":"EBS Volume was flagged because this storage asset appears to be allocated but not )"
      R"(attached to an active workload or routing path.",)"
      R"json("evidence_summary":"Evidence from the current AWS scan: Unattached volume (100 GB)",)json"
      R"("action_caution":"Delete only after confirming retention, restore, and owner handoff requirements are )"
      R"(already satisfied.",)"
      R"("estimation_rationale":"Estimated monthly impact is 8.00 based on the scanner's AWS heuristics for this )"
      R"(storage asset and its observed state.",)"
      R"("confidence_level":"high","review_priority":"high","lifecycle_status":null,"owner_assigned":false,)"
      R"("is_overdue":false,"was_reopened":false})");

  const auto results = enriched();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(json::to_json(results), answer.json) << "the text written as read is the records' own text";
  EXPECT_EQ(results[1].account_id, "aws_local:dev");
  EXPECT_EQ(results[1].account_name, "AWS (dev)");
  EXPECT_EQ(results[1].lifecycle_status, "closed");
  EXPECT_FALSE(results[1].owner_assigned) << "an owner of blanks is none";
  EXPECT_TRUE(results[1].is_overdue) << "a past due date counts also when closed";
  EXPECT_EQ(results[1].review_priority, "urgent");
  EXPECT_EQ(results[2].account_id, std::nullopt) << "not part of the latest completed scan";
  EXPECT_EQ(results[2].lifecycle_status, "") << "an empty status is still a record";
  EXPECT_TRUE(results[2].owner_assigned);
  EXPECT_FALSE(results[2].is_overdue) << "due now is not yet overdue";
  EXPECT_TRUE(results[2].was_reopened);
  EXPECT_EQ(results[2].review_priority, "high");
}

// The table's rows are the enriched records without their explanation texts, and the texts come
// for the ids asked for: together they are the whole records, also for findings whose lifecycle
// moves their priority.
TEST_F(EnrichedTest, RowsAndExplanationTextsMakeUpTheEnrichedRecords) {
  create_store();
  EXPECT_EQ(json::parse(call("get_enriched_scan_rows").json)["rows"], json::Value::array());
  EXPECT_EQ(call("get_finding_explanations", R"({"ids":["vol-1 "]})"), ok("[]"));
  history(200, "completed", attributing_meta);
  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, due_at, reopen_reason, created_at, "
      "updated_at) VALUES ('i-2', 'AWS', 'closed', 'o-1', " +
      std::to_string(now - 1) + ", 'again', 1, 2)");
  ASSERT_EQ(call("replace_scan_results", findings), ok("null"));

  const Answer rows = call("get_enriched_scan_rows");
  ASSERT_TRUE(rows.ok) << rows.json;
  EXPECT_EQ(
      rows.json.substr(0, rows.json.find("],[") + 1),
      R"({"keys":["id","provider","region","resource_type","details","estimated_monthly_cost","action_type",)"
      R"("account_id","account_name","confidence_level","review_priority","lifecycle_status","owner_assigned",)"
      R"json("is_overdue","was_reopened"],"rows":[["vol-1 ","AWS","eu-west-1","EBS Volume","Unattached volume (100 GB)",)json"
      R"json(8.0,"DELETE",null,"Azure (Prod)","high","high",null,false,false,false])json");

  const std::vector<EnrichedScanResult> whole = enriched();
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[1].review_priority, "urgent") << "the fixture's lifecycle counts";
  const std::vector<std::string> text_keys = {"detection_reason", "evidence_summary", "action_caution",
                                              "estimation_rationale"};
  json::Value expected_rows = json::to_value(whole);
  for (json::Value& row : expected_rows)
    for (const std::string& key : text_keys) row.erase(key);
  const json::Value table = json::parse(rows.json);
  json::Value records = json::Value::array();
  for (const json::Value& row : table["rows"]) {
    json::Value record = json::Value::object();
    for (std::size_t i = 0; i < table["keys"].size(); ++i) record[table["keys"][i].get<std::string>()] = row[i];
    records.push_back(record);
  }
  EXPECT_EQ(records, expected_rows);

  // Asked in another order, with an id twice and one that is no finding: the findings' order.
  const Answer texts = call("get_finding_explanations", R"({"ids":["c-3","nope","i-2","c-3"]})");
  ASSERT_TRUE(texts.ok) << texts.json;
  const auto explanations = json::from_text<std::vector<FindingExplanationTexts>>(texts.json);
  ASSERT_EQ(explanations.size(), 2u);
  for (const auto& [explained, record] : {std::pair{explanations[0], whole[1]}, std::pair{explanations[1], whole[2]}}) {
    EXPECT_EQ(explained, (FindingExplanationTexts{record.id, record.detection_reason, record.evidence_summary,
                                                  record.action_caution, record.estimation_rationale}));
  }
}

TEST_F(EnrichedTest, WithoutUsableMetadataEveryFindingIsUnattributed) {
  ASSERT_EQ(call("replace_scan_results", findings), ok("null"));
  for (const char* meta : {"'{oops'", "NULL", "'null'", "'[]'"}) {
    exec("DELETE FROM scan_history");
    history(200, "Completed", meta);
    history(300, "running", attributing_meta);
    const auto results = enriched();
    ASSERT_EQ(results.size(), 3u) << meta;
    for (const auto& result : results) {
      EXPECT_EQ(result.account_id, std::nullopt) << meta;
      EXPECT_EQ(result.account_name, std::nullopt) << meta;
      EXPECT_FALSE(result.detection_reason.empty()) << meta;
    }
  }
}

// Only the chosen scan's summary is read: an odd row elsewhere in the history is no failure, an
// unreadable lifecycle record is.
TEST_F(EnrichedTest, AFailingReadAnswersItsTextAndNoList) {
  ASSERT_EQ(call("replace_scan_results", findings), ok("null"));
  history(200, "completed", attributing_meta);
  exec("INSERT INTO scan_history (scanned_at, total_waste, resource_count, results_json) VALUES (1, 'x', 0, X'00')");
  EXPECT_EQ(enriched().at(1).account_id, "aws_local:dev");
  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, created_at, updated_at) "
      "VALUES ('i-2', 'AWS', X'00', 1, 1)");
  EXPECT_EQ(call("get_enriched_scan_results"),
            refused(R"(error occurred while decoding column \"status\": mismatched types; expected TEXT, found BLOB)"));
}

// Findings that a save keeps only in part or whose rows are easily told apart wrongly: one id in
// several accounts and twice without one (their attribution key shared), an empty account name
// beside none, text the read cannot decode, a NUL inside a text, text beyond ASCII, a negative
// zero, costs that round in binary, tiny and huge costs.
std::vector<WastedResource> awkward_findings() {
  auto finding = [](std::string id, std::string provider, double cost) {
    return WastedResource{.id = std::move(id),
                          .provider = std::move(provider),
                          .region = "eu-west-1",
                          .resource_type = "EBS Volume",
                          .details = "Unattached volume (100 GB)",
                          .estimated_monthly_cost = cost};
  };
  std::vector<WastedResource> out;
  out.push_back(finding("vol-1", "AWS", 8));
  out.back().account_id = "aws:prod";
  out.back().account_name = "Prod";
  out.push_back(finding("vol-1", "AWS", 8));
  out.back().account_id = "aws:dev";
  out.back().account_name = "Dev";
  out.push_back(finding("vol-1", "AWS", 0.1 + 0.2));  // attributed by the scan's key
  out.push_back(finding("i-2", "AWS", 2.675));
  out.back().action_type = "RIGHTSIZE";
  out.push_back(finding("i-2", "AWS", 2.675));  // the same key twice: attributed to neither
  out.back().action_type = "RIGHTSIZE";
  out.push_back(finding("disque-é", "Azure", -0.0));
  out.back().details = "Disque non attaché — 日本語 ﬁ";
  out.back().account_name = "";
  out.push_back(finding("snap-Ⅻ", "GCP", 4.9e-324));
  out.back().details = std::string("before\0after", 12);
  out.back().action_type = "";
  out.push_back(finding("bad-\xff", "GCP\xc3\x28", 1e300));
  out.back().details = "caf\xe9";
  out.back().action_type = "ARCHIVE\xff";
  out.back().account_id = "\xe9t\xe9";
  out.back().account_name = "ok";
  out.push_back(finding("", "", 12345678901234567890.0));
  out.push_back(finding("vol-1", "AWS", 4503599627370497.5));
  out.back().region = "";
  return out;
}

// The view prepared from findings as this process saved them is the one a read of the store
// would give: row for row, value for value (down to a cost's sign), in the same review order.
TEST_F(EnrichedTest, RowsOfSavedFindingsAreTheRowsTheirReadGives) {
  create_store();
  history(200, "completed",
          "'{\"resource_attribution\":{\"AWS|eu-west-1|EBS Volume|vol-1|DELETE\":{\"account_id\":\"aws:old\","
          "\"account_name\":\"Old\"},\"AWS|eu-west-1|EBS Volume|i-2|RIGHTSIZE\":{\"account_id\":\"aws:old\","
          "\"account_name\":\"Old\"}}}'");
  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, due_at, reopen_reason, created_at, "
      "updated_at) VALUES ('vol-1', 'AWS', 'assigned', 'o-1', " +
      std::to_string(now - 1) + ", NULL, 1, 1), ('disque-é', 'Azure', 'closed', NULL, NULL, 'again', 1, 2)");
  const std::vector<WastedResource> saved = awkward_findings();
  const store::StorePool pool = base::open_store(db_path);
  store::save_scan_results(pool, saved);

  const std::vector<EnrichedScanResult> read = current_enriched_scan_rows(pool, now);
  const std::vector<EnrichedScanResult> made = saved_enriched_scan_rows(pool, now, saved);
  ASSERT_EQ(made.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(made[i], read[i]);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(made[i].estimated_monthly_cost),
              std::bit_cast<std::uint64_t>(read[i].estimated_monthly_cost));
  }
  EXPECT_EQ(read[2].account_name, "Old") << "the fixture's attribution counts";
  EXPECT_EQ(read[7].id, "") << "the fixture's undecodable text counts";

  const FindingsView from_saved(made), from_read(read);
  EXPECT_EQ(from_saved.visible({}, {}), from_read.visible({}, {}));
  EXPECT_EQ(json::to_json(from_saved.all_figures()), json::to_json(from_read.all_figures()));
}

}  // namespace
}  // namespace veydrin::store_commands::testing
