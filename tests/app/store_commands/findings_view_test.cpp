#include "app/store_commands/findings_view.h"

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <numeric>

#include "app/store_commands/findings_view_commands.h"
#include "app/store_commands/scan_results_commands.h"
#include "core/json/value.h"
#include "tests/app/store_commands/command_fixture.h"
#include "tests/app/store_commands/view_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

// The findings, filters and answers that the results screen's own functions are checked
// against as well (app/ui/src/screens/results/findingsView.test.ts).
json::Value fixture() { return read_view_fixture(VEYDRIN_FINDINGS_VIEW_FIXTURE); }

FindingsGovernance governance_of(const json::Value& record) {
  std::vector<store::FindingLifecycleRecord> records;
  for (const json::Value& lifecycle : record.at("lifecycle"))
    records.push_back({.resource_id = lifecycle.at("resource_id").get<std::string>(),
                       .owner_id = lifecycle.at("owner_id").is_string()
                                       ? std::optional(lifecycle.at("owner_id").get<std::string>())
                                       : std::nullopt});
  FindingsGovernance governance{.lifecycle = store::RowsByFinding(std::move(records))};
  for (const json::Value& owner : record.at("owners"))
    governance.org_unit_of_owner[owner.at("id").get<std::string>()] =
        owner.at("org_unit_id").is_string() ? std::optional(owner.at("org_unit_id").get<std::string>()) : std::nullopt;
  return governance;
}

std::vector<std::string> keys_of(const FindingsView& view, std::span<const std::size_t> positions) {
  std::vector<std::string> keys;
  for (std::size_t position : positions) keys.push_back(view.key_at(position));
  return keys;
}

// Sums may be added in another order than the screen's (its figures of the whole list follow
// the stored order): equal to the last few bits.
void expect_figures(const SliceFigures& actual, const json::Value& expected, const std::string& name) {
  const json::Value got = json::to_value(actual);
  for (const auto& [key, value] : expected.items()) {
    if (value.is_number_float() || key == "savings" || key.starts_with("co2e"))
      EXPECT_NEAR(got.at(key).get<double>(), value.get<double>(), 1e-9 * std::max(1.0, std::abs(value.get<double>())))
          << name << ": " << key;
    else
      EXPECT_EQ(got.at(key), value) << name << ": " << key;
  }
}

TEST(FindingsView, GivesTheScreensAnswersForTheSharedFixture) {
  const json::Value shared = fixture();
  std::vector<EnrichedScanResult> findings;
  for (const json::Value& record : shared.at("findings")) findings.push_back(fixture_finding(record));
  const FindingsView view(findings);
  const FindingsGovernance governance = governance_of(shared.at("governance"));
  const auto page_size = shared.at("pageSize").get<std::int64_t>();

  const std::vector<std::size_t> every = view.visible({}, governance);
  EXPECT_EQ(keys_of(view, every), shared.at("order").get<std::vector<std::string>>());
  expect_figures(view.all_figures(), shared.at("figures"), "the whole list");

  for (const json::Value& query : shared.at("queries")) {
    const std::string name = query.at("name").get<std::string>();
    const json::Value& expected = query.at("expected");
    const std::vector<std::size_t> visible =
        view.visible(json::from_value<FindingFilters>(query.at("filters")), governance);
    EXPECT_EQ(keys_of(view, visible), expected.at("keys").get<std::vector<std::string>>()) << name;
    expect_figures(view.figures(visible), expected.at("figures"), name);
    const PageSpan span = page_span(visible.size(), query.at("page").get<std::int64_t>(), page_size);
    EXPECT_EQ(span.index, expected.at("page").get<std::int64_t>()) << name;
    EXPECT_EQ(span.pages, expected.at("pages").get<std::int64_t>()) << name;
    EXPECT_EQ(span.first, expected.at("first").get<std::size_t>()) << name;
    EXPECT_EQ(keys_of(view, std::span(visible).subspan(span.first, span.size)),
              expected.at("rows").get<std::vector<std::string>>())
        << name;
  }
}

TEST(FindingsView, FindingsTakenOffTheListLeaveEveryAnswer) {
  const json::Value shared = fixture();
  std::vector<EnrichedScanResult> findings;
  for (const json::Value& record : shared.at("findings")) findings.push_back(fixture_finding(record));
  FindingsView view(findings);
  const SliceFigures before = view.all_figures();
  // The same id in two accounts: only the row of the one account goes.
  view.remove({std::string("dup\0", 4) + "111111111111", std::string("db-1\0", 5) + "222222222222"});
  const std::vector<std::size_t> visible = view.visible({}, {});
  EXPECT_EQ(view.size(), findings.size() - 2);
  EXPECT_EQ(visible.size(), findings.size() - 2);
  EXPECT_EQ(keys_of(view, visible)[0], std::string("i-2\0", 4) + "111111111111");
  EXPECT_EQ(view.all_figures().count, before.count - 2);
  EXPECT_NEAR(view.all_figures().savings, before.savings - 202, 1e-9);
}

// A list long enough to be prepared, sorted and searched in chunks on several threads gives the
// order of one plain sort and the findings a plain scan of their texts finds: ids that differ
// in case, in "_" and "-" and in digits, many ties of priority and cost, one id in two accounts.
TEST(FindingsView, ALongListGivesTheOrderAndSearchOfAPlainScan) {
  constexpr std::size_t count = 60'000;
  static constexpr const char* stems[] = {"vol", "Vol", "vol_", "vol-", "VOL"};
  std::vector<EnrichedScanResult> findings;
  for (std::size_t i = 0; i < count; ++i) {
    EnrichedScanResult finding;
    finding.id = std::string(stems[i % 5]) + std::to_string(i % 7919);
    finding.provider = i % 3 ? "AWS" : "GCP";
    finding.resource_type = i % 2 ? "EBS Volume" : "Compute Instance";
    finding.details = "Idle in acct-" + std::to_string(i % 40);
    finding.estimated_monthly_cost = static_cast<double>(i % 13);
    finding.action_type = i % 4 ? "DELETE" : "RIGHTSIZE";
    finding.account_id = std::to_string(i % 2);
    finding.confidence_level = i % 3 ? "high" : "low";
    finding.review_priority = i % 5 ? "medium" : "urgent";
    findings.push_back(std::move(finding));
  }
  const FindingsView view(findings);
  std::vector<std::string> expected;
  for (std::size_t position : review_order(findings)) expected.push_back(finding_key(findings[position]));
  EXPECT_EQ(keys_of(view, view.visible({}, {})), expected);

  // The same order from a stable sort that compares the ids through the collation itself, with
  // no keys made: ids of several lengths that share their start ("vol1", "vol10", "vol100").
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  ASSERT_TRUE(U_SUCCESS(status));
  auto rank = [](const EnrichedScanResult& f) {
    return (f.review_priority == "urgent" ? 4 : 2) * 4 + (f.confidence_level == "high" ? 3 : 1);
  };
  std::vector<std::size_t> by_collation(count);
  std::iota(by_collation.begin(), by_collation.end(), std::size_t{0});
  std::stable_sort(by_collation.begin(), by_collation.end(), [&](std::size_t a, std::size_t b) {
    const EnrichedScanResult &x = findings[a], &y = findings[b];
    if (rank(x) != rank(y)) return rank(x) > rank(y);
    if (x.estimated_monthly_cost != y.estimated_monthly_cost)
      return x.estimated_monthly_cost > y.estimated_monthly_cost;
    UErrorCode compared = U_ZERO_ERROR;
    return collator->compareUTF8(x.id, y.id, compared) == UCOL_LESS;
  });
  EXPECT_EQ(review_order(findings), by_collation);

  FindingFilters search;
  search.search = "L_1";
  std::vector<std::string> found;
  for (std::size_t position : review_order(findings)) {
    const EnrichedScanResult& finding = findings[position];
    std::string texts = finding.id + "\n" + finding.resource_type + "\n" + finding.details;
    std::transform(texts.begin(), texts.end(), texts.begin(), [](unsigned char c) { return std::tolower(c); });
    if (texts.find("l_1") != std::string::npos) found.push_back(finding_key(finding));
  }
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(keys_of(view, view.visible(search, {})), found);
}

// The CO2e factor comes from the first profile in order one of whose keywords stands in the
// lower-cased provider, type and details, bounded as the keyword must be: anywhere, as a whole
// word, or at a word's end; any occurrence may be the one that stands.
TEST(FindingsView, CarbonEstimateTakesTheFirstProfileWhoseKeywordStands) {
  struct Case {
    const char* type;
    const char* details;
    const char* action;
    double factor;
  };
  static constexpr Case cases[] = {
      {"EC2 Instance", "idle", "DELETE", 0.54},
      {"GPU Instance", "idle", "DELETE", 0.9},      // the first profile wins over a later one
      {"Volume", "gpus idle", "DELETE", 0.22},      // "gpu" not a whole word
      {"Volume", "gpux then GPU", "DELETE", 0.9},   // a later occurrence stands
      {"Bucket", "serves html", "DELETE", 0.9},     // "ml" at a word's end
      {"Bucket", "mlops", "DELETE", 0.22},          // "ml" not at a word's end
      {"Bucket", "x_ai", "DELETE", 0.9},            // "_" before does not matter at an end
      {"Bucket", "ai_x", "DELETE", 0.22},           // "_" after does
      {"Other", "cards", "DELETE", 0.4},            // "rds" inside a word: no profile
      {"Machine", "learning job", "DELETE", 0.9},   // a keyword across two texts
      {"Thing", "\u00e9vm", "DELETE", 0.4},         // a non-ASCII letter before "vm"
      {"Thing", "\u00dcnused VM", "DELETE", 0.54},  // non-ASCII text lower-cased as a whole
      {"Thing", "vm", "RIGHTSIZE", 0.54 * 0.65},
      {"Thing", "nothing", "archive", 0.4 * 0.55},
      {"Thing", "nothing", "", 0.4 * 0.7},
  };
  for (const Case& c : cases) {
    EnrichedScanResult finding;
    finding.provider = "AWS";
    finding.resource_type = c.type;
    finding.details = c.details;
    finding.action_type = c.action;
    finding.estimated_monthly_cost = 100;
    EXPECT_DOUBLE_EQ(co2e_monthly_kg(finding), 100 * c.factor) << c.type << " / " << c.details;
  }
}

struct FindingsViewCommandTest : CommandTest {
  static constexpr const char* no_filters =
      R"({"search":"","provider":"All","providerNames":[],"accountId":"","resourceType":"","deleteOnly":false,)"
      R"("ownerId":"","orgUnitId":""})";
  // The value of one column of a row of a rows table, found by the row's id.
  static json::Value value_of(const json::Value& table, const std::string& id, const std::string& key) {
    const std::vector<std::string> keys = table.at("keys").get<std::vector<std::string>>();
    const auto column = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    for (const json::Value& row : table.at("rows"))
      if (row.at(0) == id) return row.at(column);
    ADD_FAILURE() << "no row " << id;
    return {};
  }
  static std::vector<std::string> ids(const json::Value& table) { return row_ids(table); }
};

TEST_F(FindingsViewCommandTest, PagesKeysRowsAndRemovalOfAnOpenView) {
  create_store();
  ASSERT_TRUE(call("replace_scan_results",
                   R"({"resources":[)"
                   R"({"id":"vol-1","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume",)"
                   R"("details":"Unattached volume","estimated_monthly_cost":8,"action_type":"DELETE"},)"
                   R"({"id":"i-2","provider":"AWS","region":"eu-west-1","resource_type":"EC2 Instance",)"
                   R"("details":"Idle","estimated_monthly_cost":30,"action_type":"RIGHTSIZE"},)"
                   R"({"id":"c-3","provider":"GCP","region":"us-central1","resource_type":"External IP",)"
                   R"("details":"","estimated_monthly_cost":1,"action_type":"DELETE"}]})")
                  .ok);
  const std::string filters = std::string(R"("filters":)") + no_filters;
  const json::Value opened = answer("open_findings_view", "{" + filters + R"(,"page":0,"pageSize":2})");
  const std::int64_t view = opened.at("view").get<std::int64_t>();
  EXPECT_EQ(opened.at("total"), 3);
  EXPECT_EQ(opened.at("pages"), 2);
  EXPECT_EQ(opened.at("figures").at("count"), 3);
  EXPECT_EQ(opened.at("filtered").at("deletes"), 2);
  // The table is get_enriched_scan_rows's, in review order.
  EXPECT_EQ(opened.at("rows").at("keys"), answer("get_enriched_scan_rows", "{}").at("keys"));
  const std::vector<std::string> first_page = ids(opened.at("rows"));
  ASSERT_EQ(first_page.size(), 2u);
  EXPECT_EQ(ids(opened.at("top")).size(), 3u);

  const std::string in_view = R"({"view":)" + std::to_string(view) + ",";
  const json::Value last = answer("get_findings_view_page", in_view + filters + R"(,"page":7,"pageSize":2})");
  EXPECT_EQ(last.at("page"), 1);
  EXPECT_EQ(last.at("first"), 2);
  EXPECT_EQ(ids(last.at("rows")).size(), 1u);

  const std::string deletes =
      R"("filters":{"search":"","provider":"All","providerNames":[],"accountId":"","resourceType":"",)"
      R"("deleteOnly":true,"ownerId":"","orgUnitId":""})";
  const json::Value keys = answer("get_findings_view_keys", in_view + deletes + "}");
  ASSERT_EQ(keys.size(), 2u);
  const json::Value some =
      answer("get_findings_view_rows", in_view + filters + R"(,"keys":[)" + json::dump(keys.at(0)) + "]}");
  EXPECT_EQ(ids(some).size(), 1u);
  EXPECT_EQ(ids(answer("get_findings_view_rows", in_view + deletes + "}")).size(), 2u);
  // In stretches, as an export reads a large set: the whole set's rows in its order, a stretch
  // past the end empty.
  const std::vector<std::string> all = ids(answer("get_findings_view_rows", in_view + filters + "}"));
  ASSERT_EQ(all.size(), 3u);
  const auto stretch = [&](int first, int count) {
    return ids(answer("get_findings_view_rows", in_view + filters + R"(,"first":)" + std::to_string(first) +
                                                    R"(,"count":)" + std::to_string(count) + "}"));
  };
  EXPECT_EQ(stretch(0, 2), std::vector<std::string>(all.begin(), all.begin() + 2));
  EXPECT_EQ(stretch(2, 2), std::vector<std::string>{all.at(2)});
  EXPECT_TRUE(stretch(3, 2).empty());

  EXPECT_EQ(call("remove_from_findings_view", in_view + R"("keys":)" + json::dump(keys) + "}"), ok("null"));
  const json::Value after = answer("get_findings_view_page", in_view + filters + R"(,"page":0,"pageSize":2})");
  EXPECT_EQ(after.at("total"), 1);
  EXPECT_EQ(after.at("filtered").at("rightsizes"), 1);
  EXPECT_EQ(ids(after.at("rows")), std::vector<std::string>{"i-2"});

  // A newer view closes this one: a screen whose view is gone is told so and opens another.
  const json::Value reopened = answer("open_findings_view", "{" + filters + R"(,"page":0,"pageSize":2})");
  EXPECT_EQ(reopened.at("total"), 3) << "a new view reads the store again";
  EXPECT_EQ(call("get_findings_view_page", in_view + filters + R"(,"page":0,"pageSize":2})"),
            refused("The findings view has closed; reload the scan results"));
  EXPECT_EQ(call("get_findings_view_keys", R"({"view":999999,)" + filters + "}"),
            refused("The findings view has closed; reload the scan results"));
}

// The view of findings just saved is built on the blocking pool; an open that finds it still
// queued there (behind busy threads) builds it itself rather than wait for the pool.
TEST_F(FindingsViewCommandTest, AnOpenBuildsAViewOfSavedFindingsStillQueued) {
  create_store();
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  auto busy_ended = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 2; ++i)  // every thread of the fixture's blocking pool
    runtime.spawn_blocking([released, busy_ended] {
      released.wait_for(std::chrono::seconds(20));
      ++*busy_ended;
    });
  replace_scan_results_body(app, {WastedResource{.id = "vm-9",
                                                 .provider = "Azure",
                                                 .region = "westeurope",
                                                 .resource_type = "Virtual Machine",
                                                 .details = "Idle",
                                                 .estimated_monthly_cost = 70,
                                                 .action_type = "STOP"}});
  const json::Value opened = json::parse(open_findings_view_body(app, FindingFilters{}, 0, 10).text);
  EXPECT_EQ(*busy_ended, 0) << "the open waited for the pool";
  release.set_value();
  EXPECT_EQ(ids(opened.at("rows")), std::vector<std::string>{"vm-9"});
}

// The writes to what the results view is built from, each way the store can be written, and a
// due date passing: each with what a later open's rows (and its count of findings) must show.
struct StoreChange {
  const char* name;
  std::function<void()> change;
  std::function<void(const json::Value& before_rows, const json::Value& after_rows, const json::Value& after_total)>
      check;
};

struct KeptReadTest : FindingsViewCommandTest {
  void save_one_new_finding() {
    ASSERT_TRUE(call("replace_scan_results",
                     R"({"resources":[{"id":"vm-9","provider":"Azure","region":"westeurope",)"
                     R"("resource_type":"Virtual Machine","details":"Idle","estimated_monthly_cost":70,)"
                     R"("action_type":"STOP"}]})")
                    .ok);
  }
  // A handle on the file of its own, opened as another program would: none of this process's
  // watch; it waits for a lock as the program does (a view may still be read in the background).
  store::sql::Connection another_process() {
    sqlite3* handle = nullptr;
    EXPECT_EQ(sqlite3_open_v2(db_path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(handle, store::sql::kLockWaitMs);
    return store::sql::Connection(handle);
  }
  std::vector<StoreChange> changes() {
    return {
        {"new findings through the command", [this] { save_one_new_finding(); },
         [](const json::Value&, const json::Value& after, const json::Value&) {
           EXPECT_EQ(ids(after), std::vector<std::string>{"vm-9"});
         }},
        // The view of saved findings is prepared from them as saved, while a write may land.
        {"new findings through the command, one of them changed at once",
         [this] {
           save_one_new_finding();
           exec("UPDATE scanned_resources SET details = 'Idle for weeks'");
         },
         [](const json::Value&, const json::Value& after, const json::Value&) {
           EXPECT_EQ(value_of(after, "vm-9", "details"), "Idle for weeks");
         }},
        {"new findings through the command, then another process's finding at once",
         [this] {
           save_one_new_finding();
           another_process().exec(
               "INSERT INTO scanned_resources (id, provider, region, resource_type, details, "
               "estimated_monthly_cost, scanned_at, action_type, position) VALUES "
               "('vm-8', 'Azure', 'westeurope', 'Virtual Machine', 'Idle', 4, 1760000100, 'STOP', 2)");
         },
         [](const json::Value&, const json::Value& after, const json::Value&) {
           EXPECT_EQ(ids(after), (std::vector<std::string>{"vm-9", "vm-8"}));
         }},
        {"every finding deleted at once", [this] { exec("DELETE FROM scanned_resources"); },
         [](const json::Value&, const json::Value&, const json::Value& total) { EXPECT_EQ(total, 0); }},
        {"a lifecycle record written",
         [this] {
           exec(
               "INSERT INTO finding_lifecycle (resource_id, provider, status, created_at, updated_at) "
               "VALUES ('vol-1', 'AWS', 'in_progress', 1, 1)");
         },
         [](const json::Value& before, const json::Value& after, const json::Value&) {
           EXPECT_EQ(value_of(before, "vol-1", "lifecycle_status"), json::Value());
           EXPECT_EQ(value_of(after, "vol-1", "lifecycle_status"), "in_progress");
         }},
        {"another process's new findings, which this one does not count",
         [this] {
           another_process().exec(
               "DELETE FROM scanned_resources; INSERT INTO scanned_resources (id, provider, region, resource_type, "
               "details, estimated_monthly_cost, scanned_at, action_type, position) VALUES "
               "('vm-7', 'Azure', 'westeurope', 'Virtual Machine', 'Idle', 5, 1760000100, 'STOP', 1), "
               "('vm-8', 'Azure', 'westeurope', 'Virtual Machine', 'Idle', 4, 1760000100, 'STOP', 2)");
         },
         [](const json::Value&, const json::Value& after, const json::Value&) {
           EXPECT_EQ(ids(after), (std::vector<std::string>{"vm-7", "vm-8"}));
         }},
        {"a due date passed", [this] { clock.set(now + 61); },
         [](const json::Value& before, const json::Value& after, const json::Value&) {
           EXPECT_EQ(value_of(before, "i-2", "is_overdue"), false);
           EXPECT_EQ(value_of(after, "i-2", "is_overdue"), true);
         }},
    };
  }
  // Two findings, one of them assigned with a due date a minute ahead.
  void store_two_findings() {
    clock.set(now);
    create_store();
    exec("DELETE FROM finding_lifecycle");
    ASSERT_TRUE(call("replace_scan_results",
                     R"({"resources":[)"
                     R"({"id":"vol-1","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume",)"
                     R"("details":"Unattached volume","estimated_monthly_cost":8,"action_type":"DELETE"},)"
                     R"({"id":"i-2","provider":"AWS","region":"eu-west-1","resource_type":"EC2 Instance",)"
                     R"("details":"Idle","estimated_monthly_cost":30,"action_type":"RIGHTSIZE"}]})")
                    .ok);
    exec(
        "INSERT INTO finding_lifecycle (resource_id, provider, status, due_at, created_at, updated_at) VALUES "
        "('i-2', 'AWS', 'assigned', " +
        std::to_string(now + 60) + ", 1, 1)");
  }
};

// An open after a write to what the view is built from answers from the store as it is now,
// whichever way the store was written; so does an open after a due date has passed.
TEST_F(KeptReadTest, AnOpenAfterAWriteAnswersTheNewFindings) {
  const std::string filters = std::string(R"({"filters":)") + no_filters + R"(,"page":0,"pageSize":10})";
  for (const StoreChange& each : changes()) {
    SCOPED_TRACE(each.name);
    store_two_findings();
    const json::Value before = answer("open_findings_view", filters);
    EXPECT_EQ(answer("open_findings_view", filters).at("rows"), before.at("rows")) << "nothing changed";
    each.change();
    const json::Value after = answer("open_findings_view", filters);
    each.check(before.at("rows"), after.at("rows"), after.at("total"));
  }
}

// The inventory takes its findings from the results view's read: opened after the results it
// answers what they read, and after a write (or a due date passing) what the store holds now,
// whether the results were opened again or not.
TEST_F(KeptReadTest, AnInventoryOpenAfterAWriteAnswersTheNewFindings) {
  const std::string results = std::string(R"({"filters":)") + no_filters + R"(,"page":0,"pageSize":10})";
  const std::string slice =
      R"("providers":[],"filter":{"providers":[],"account":"","search":""},"page":0,"pageSize":10})";
  const std::string inventory = R"({"metrics":[],)" + slice;
  for (const bool results_first : {false, true}) {
    for (const StoreChange& each : changes()) {
      SCOPED_TRACE(std::string(each.name) + (results_first ? ", the results opened after the write" : ""));
      store_two_findings();
      answer("open_findings_view", results);
      const json::Value before = answer("open_inventory_view", inventory);
      EXPECT_EQ(ids(before.at("rows")), (std::vector<std::string>{"vol-1", "i-2"})) << "in stored order";
      EXPECT_EQ(answer("open_inventory_view", inventory).at("rows"), before.at("rows")) << "opened again";
      // The same read with other monitor rows, and again with none: each open answers its own.
      const json::Value monitored = answer("open_inventory_view", R"({"metrics":[{"provider":"azure"}],)" + slice);
      EXPECT_EQ(monitored.at("providers").at(0).at("providerKey"), "azure");
      EXPECT_EQ(answer("open_inventory_view", inventory).at("providers"), before.at("providers"));
      each.change();
      if (results_first) answer("open_findings_view", results);
      const json::Value after = answer("open_inventory_view", inventory);
      each.check(before.at("rows"), after.at("rows"), after.at("count"));
    }
  }
}

}  // namespace
}  // namespace veydrin::store_commands::testing
