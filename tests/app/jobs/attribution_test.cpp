#include "app/jobs/attribution.h"

#include <gtest/gtest.h>

#include "app/providers/provider_labels.h"

namespace veydrin::jobs {
namespace {

WastedResource finding(std::string provider, std::string id, std::string action = "DELETE") {
  return {std::move(id), std::move(provider), "us-east-1", "EBS Volume", "d", 1.0, std::move(action)};
}

TEST(Attribution, KeysTrimEachFieldAndKeepInnerText) {
  EXPECT_EQ(resource_attribution_key({" vol-1\t", " AWS ", "\u00a0us-east-1 ", " EBS Volume", "d", 1.0, "DELETE \n"}),
            "AWS|us-east-1|EBS Volume|vol-1|DELETE");
  EXPECT_EQ(resource_attribution_key({"a|b", "P", "", "T", "d", 0.0, "REVIEW"}), "P||T|a|b|REVIEW");
}

TEST(Attribution, EachFindingKeepsItsAccountWhileTheMapKeepsTheLater) {
  std::vector<WastedResource> found{finding("AWS", "v1"), finding("AWS", "v2")};
  AttributionMap map;
  attribute_results_for_account(found, 0, "aws_local:dev", "AWS (dev)", map);
  found.push_back(finding(" AWS ", "v2 "));
  attribute_results_for_account(found, 2, "aws_local:prod", "AWS (prod)", map);
  attribute_results_for_account(found, 3, "x", "X", map);
  attribute_results_for_account(found, 9, "x", "X", map);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("AWS|us-east-1|EBS Volume|v1|DELETE"), (ScanFindingAttribution{"aws_local:dev", "AWS (dev)"}));
  EXPECT_EQ(map.at("AWS|us-east-1|EBS Volume|v2|DELETE"), (ScanFindingAttribution{"aws_local:prod", "AWS (prod)"}));
  // The two same-keyed findings stay two, each naming the account that found it.
  EXPECT_EQ(found[1].account_id, "aws_local:dev");
  EXPECT_EQ(found[1].account_name, "AWS (dev)");
  EXPECT_EQ(found[2].account_id, "aws_local:prod");
  EXPECT_EQ(found[2].account_name, "AWS (prod)");
}

TEST(Attribution, ReadBackFromScanMeta) {
  const std::string meta = R"j({"scan_checks_attempted":3,"resource_attribution":{
      " k1 ":{"account_id":"","account_name":"  Azure (Prod) "},
      "k2":{"account_id":"a","account_name":7},
      "k3":{},
      "k4":{"account_id":"  ","account_name":null},
      "k5":[1],
      "k6":5,
      "k7":{"account_id":"x","account_id":"y","extra":{"deep":[1,2]}}},
    "scanned_accounts":[" AWS (dev) ","AWS (dev)",7,"","AZURE (Prod)"]})j";
  const AttributionMap map = extract_scan_meta_attribution(meta);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(" k1 "), (ScanFindingAttribution{"", "Azure (Prod)"}));
  EXPECT_EQ(map.at("k2"), (ScanFindingAttribution{"a", ""}));
  EXPECT_EQ(map.at("k7"), (ScanFindingAttribution{"y", ""}));
  EXPECT_EQ(extract_scan_meta_accounts(meta), (std::vector<std::string>{"AWS (dev)", "AZURE (Prod)"}));

  for (const std::optional<std::string>& bad :
       {std::optional<std::string>{}, std::optional<std::string>{"null"}, std::optional<std::string>{"{nope"},
        std::optional<std::string>{R"({"resource_attribution":[{"a":1}],"scanned_accounts":{"a":"b"}})"},
        std::optional<std::string>{R"({"resource_attribution":{"k":{"account_id":"a"}}} trailing)"}}) {
    EXPECT_TRUE(extract_scan_meta_attribution(bad).empty()) << bad.value_or("<absent>");
    EXPECT_TRUE(extract_scan_meta_accounts(bad).empty()) << bad.value_or("<absent>");
  }
}

TEST(Attribution, WrittenMapReadsBackWhole) {
  std::vector<WastedResource> found;
  for (int i = 0; i < 50; ++i) found.push_back(finding("Azure", "disk-" + std::to_string(i)));
  AttributionMap map;
  store::CloudProfile account{.id = "az-1", .provider = "azure", .name = "Production"};
  const auto who = providers::cloud_account_attribution(account);
  EXPECT_EQ(who, (ScanFindingAttribution{"az-1", "Azure (Production)"}));
  attribute_results_for_account(found, 0, who.account_id, who.account_name, map);
  const std::string meta = "{\"resource_attribution\":" + json::to_json(map) + "}";
  EXPECT_EQ(extract_scan_meta_attribution(meta), map);
}

TEST(Attribution, AccountIdentitiesAndScannedNames) {
  EXPECT_EQ(aws_profile_attribution("dev"), (ScanFindingAttribution{"aws_local:dev", "AWS (dev)"}));
  EXPECT_EQ(kubernetes_attribution(" \t"), (ScanFindingAttribution{"kubernetes:local", "Kubernetes (active context)"}));
  EXPECT_EQ(kubernetes_attribution(" prod-ctx "),
            (ScanFindingAttribution{"kubernetes:local", "Kubernetes (prod-ctx)"}));
  EXPECT_EQ(ai_runtime_attribution(), (ScanFindingAttribution{"ai-runtime:local", "AI Runtime (local)"}));
  const std::vector<store::CloudProfile> accounts{{.id = "a", .provider = "azure", .name = "Production"},
                                                  {.id = "s", .provider = "straße", .name = "S"}};
  EXPECT_EQ(scanned_account_names({"dev"}, accounts, true, std::nullopt, true),
            (std::vector<std::string>{"AWS (dev)", "AZURE (Production)", "STRASSE (S)", "Kubernetes (active context)",
                                      "AI Runtime (local GPU)"}));
}

}  // namespace
}  // namespace veydrin::jobs
