#include "app/store_commands/inventory_view.h"

#include <gtest/gtest.h>

#include "app/store_commands/findings_view.h"
#include "app/store_commands/inventory_view_commands.h"
#include "core/json/value.h"
#include "tests/app/store_commands/command_fixture.h"
#include "tests/app/store_commands/view_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

// The monitor rows, findings, slices and answers that the inventory screen's own functions are
// checked against as well (app/ui/src/screens/inventory/inventoryView.test.ts).
json::Value inventory_fixture() { return read_view_fixture(VEYDRIN_INVENTORY_VIEW_FIXTURE); }

InventoryView view_of(const json::Value& shared) {
  std::vector<EnrichedScanResult> findings;
  for (const json::Value& record : shared.at("findings")) findings.push_back(fixture_finding(record));
  const auto metrics = json::from_value<std::vector<InventoryMetricRow>>(shared.at("metrics"));
  return InventoryView(std::move(findings), metrics,
                       json::from_value<std::vector<ProviderOption>>(shared.at("providers")));
}

std::vector<std::string> slice_keys(const InventoryView& view, std::span<const std::size_t> positions,
                                    std::size_t first = 0) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < positions.size(); ++i) keys.push_back(view.row_key(positions[i], first + i));
  return keys;
}

TEST(InventoryView, GivesTheScreensAnswersForTheSharedFixture) {
  const json::Value shared = inventory_fixture();
  const InventoryView view = view_of(shared);
  // Every sum is added in the screen's order, so the figures are equal to the last bit.
  EXPECT_EQ(json::to_value(view.providers()), shared.at("expected").at("providers"));
  const auto page_size = shared.at("pageSize").get<std::int64_t>();

  for (const json::Value& query : shared.at("queries")) {
    const std::string name = query.at("name").get<std::string>();
    const json::Value& expected = query.at("expected");
    const std::vector<std::size_t> slice = view.details(json::from_value<InventoryFilter>(query.at("filter")));
    EXPECT_EQ(slice_keys(view, slice), expected.at("keys").get<std::vector<std::string>>()) << name;
    EXPECT_EQ(view.waste(slice), expected.at("waste").get<double>()) << name;
    EXPECT_EQ(json::to_value(view.accounts(slice)), expected.at("accounts")) << name;
    const PageSpan span = page_span(slice.size(), query.at("page").get<std::int64_t>(), page_size);
    EXPECT_EQ(span.index, expected.at("page").get<std::int64_t>()) << name;
    EXPECT_EQ(span.pages, expected.at("pages").get<std::int64_t>()) << name;
    EXPECT_EQ(span.first, expected.at("first").get<std::size_t>()) << name;
    EXPECT_EQ(slice_keys(view, std::span(slice).subspan(span.first, span.size), span.first),
              expected.at("rows").get<std::vector<std::string>>())
        << name;
  }
}

// A list long enough that its searched texts are made on several threads: each finding keeps its
// own text (found by a word in it, in any letter case, and by no other finding's).
TEST(InventoryView, ALongListSearchesEachFindingsOwnTexts) {
  constexpr std::size_t count = 70'000;
  std::vector<EnrichedScanResult> findings(count);
  for (std::size_t i = 0; i < count; ++i) {
    findings[i] = {.id = "vol-" + std::to_string(i),
                   .provider = "AWS",
                   .region = "eu-west-1",
                   .resource_type = "EBS Volume",
                   .details = i % 9'999 == 0 ? "ÜBRIG Σ" : "Unattached"};
  }
  const InventoryView view(std::move(findings), {}, {{.value = "aws", .label = "AWS"}});
  std::vector<std::size_t> marked;
  for (std::size_t i = 0; i < count; i += 9'999) marked.push_back(i);
  EXPECT_EQ(view.details({.search = "übrig σ"}), marked);
  EXPECT_EQ(view.details({.search = "VOL-69999 AWS"}), std::vector<std::size_t>{69'999});
  EXPECT_EQ(view.details({}).size(), count);
}

struct InventoryViewCommandTest : CommandTest {
  static constexpr const char* every_row = R"("filter":{"providers":[],"account":"","search":""})";
  static std::vector<std::string> ids(const json::Value& table) { return row_ids(table); }
};

TEST_F(InventoryViewCommandTest, PagesKeysAndRowsOfAnOpenView) {
  create_store();
  ASSERT_TRUE(call("replace_scan_results",
                   R"({"resources":[)"
                   R"({"id":"vol-1","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume",)"
                   R"("details":"Unattached volume","estimated_monthly_cost":8,"action_type":"DELETE"},)"
                   R"({"id":"i-2","provider":"AWS","region":"eu-west-1","resource_type":"EC2 Instance",)"
                   R"("details":"Idle","estimated_monthly_cost":30,"action_type":"RIGHTSIZE"},)"
                   R"({"id":"c-3","provider":"GCP","region":"us-central1","resource_type":"External IP",)"
                   R"("details":"","estimated_monthly_cost":1.5,"action_type":"DELETE"}]})")
                  .ok);
  const json::Value opened = answer(
      "open_inventory_view",
      std::string(R"({"metrics":[{"provider":"aws","resource_type":"S3 Bucket"},{"provider":"aws"},)"
                  R"({"provider":"aws"},{"provider":"azure","source":"monitor"}],)"
                  R"x("providers":[{"value":"aws","label":"AWS"},{"value":"gcp","label":"Google Cloud (GCP)"}],)x") +
          every_row + R"(,"page":0,"pageSize":2})");
  const std::int64_t view = opened.at("view").get<std::int64_t>();
  // Monitor rows first: AWS has three resources and two findings, GCP one finding, Azure (no row
  // of the list) one resource and none.
  ASSERT_EQ(opened.at("providers").size(), 3u);
  EXPECT_EQ(opened.at("providers").at(0).at("providerKey"), "aws");
  EXPECT_EQ(opened.at("providers").at(0).at("resourceCount"), 3);
  EXPECT_EQ(opened.at("providers").at(0).at("estimatedCost"), 57);
  EXPECT_EQ(opened.at("providers").at(1).at("providerKey"), "azure");
  EXPECT_EQ(opened.at("providers").at(1).at("providerLabel"), "azure");
  EXPECT_EQ(opened.at("providers").at(2).at("providerLabel"), "Google Cloud (GCP)");
  EXPECT_EQ(opened.at("count"), 3);
  EXPECT_EQ(opened.at("waste"), 39.5);
  EXPECT_EQ(opened.at("pages"), 2);
  // The page's rows in stored order, with their keys, as get_enriched_scan_rows's table.
  EXPECT_EQ(opened.at("rows").at("keys"), answer("get_enriched_scan_rows", "{}").at("keys"));
  EXPECT_EQ(ids(opened.at("rows")), (std::vector<std::string>{"vol-1", "i-2"}));
  EXPECT_EQ(opened.at("keys"), json::parse(R"(["aws|vol-1|eu-west-1|EBS Volume|8|DELETE|0",)"
                                           R"("aws|i-2|eu-west-1|EC2 Instance|30|RIGHTSIZE|1"])"));

  const std::string in_view = R"({"view":)" + std::to_string(view) + ",";
  const json::Value last = answer("get_inventory_view_page", in_view + every_row + R"(,"page":9,"pageSize":2})");
  EXPECT_EQ(last.at("page"), 1);
  EXPECT_EQ(last.at("first"), 2);
  EXPECT_EQ(last.at("keys"), json::parse(R"(["gcp|c-3|us-central1|External IP|1.5|DELETE|2"])"));

  // Select-all takes the whole slice; a narrower slice keeps only the ticked keys it still holds.
  const json::Value all = answer("get_inventory_view_keys", in_view + every_row + "}");
  ASSERT_EQ(all.size(), 3u);
  const std::string search_idle = R"("filter":{"providers":[],"account":"","search":"IDLE"})";
  EXPECT_EQ(answer("get_inventory_view_keys", in_view + search_idle + R"(,"keys":)" + json::dump(all) + "}"),
            json::parse("[]"))
      << "the row moved to the slice's first place: its old key is gone";
  EXPECT_EQ(answer("get_inventory_view_keys", in_view + search_idle + "}"),
            json::parse(R"(["aws|i-2|eu-west-1|EC2 Instance|30|RIGHTSIZE|0"])"));
  EXPECT_EQ(
      ids(answer("get_inventory_view_rows", in_view + every_row + R"(,"keys":)" +
                                                json::dump(json::parse("[" + json::dump(all.at(2)) + "]")) + "}")),
      std::vector<std::string>{"c-3"});
  EXPECT_EQ(ids(answer("get_inventory_view_rows",
                       in_view + R"("filter":{"providers":["aws"],"account":"unattributed","search":""}})")),
            (std::vector<std::string>{"vol-1", "i-2"}));

  // A newer view closes this one.
  answer("open_inventory_view",
         std::string(R"({"metrics":[],"providers":[],)") + every_row + R"(,"page":0,"pageSize":2})");
  EXPECT_EQ(call("get_inventory_view_page", in_view + every_row + R"(,"page":0,"pageSize":2})"),
            refused("The inventory view has closed; refresh the inventory"));
}

}  // namespace
}  // namespace veydrin::store_commands::testing
