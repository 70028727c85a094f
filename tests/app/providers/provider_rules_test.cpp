// The rule catalogue against the descriptions' steps: each step's rule is catalogued under its
// provider, each catalogued rule is some step's, and the catalogue keeps its count of rules over
// every provider key.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/providers/registry.h"
#include "app/store/scan_rule_catalogue.h"
#include "tests/support/product_figures.h"

namespace veydrin::providers {
namespace {

namespace figures = veydrin::testing::figures;

// Catalogued rules that no step checks, by provider key; none today. A rule listed here keeps
// its row without a step.
const std::map<std::string, std::set<std::string>, std::less<>> kRulesWithoutSteps = {};

std::map<std::string, std::set<std::string>, std::less<>> catalogued_rules() {
  std::map<std::string, std::set<std::string>, std::less<>> by_provider;
  for (const auto& rule : store::scan_rule_catalogue())
    by_provider[std::string(rule.provider)].insert(std::string(rule.id));
  return by_provider;
}

TEST(ProviderRules, TheCatalogueHoldsEachRuleOnceOverEveryKey) {
  const auto& catalogue = store::scan_rule_catalogue();
  ASSERT_EQ(catalogue.size(), figures::kRuleTemplates);
  std::set<std::string> ids;
  for (const auto& rule : catalogue) EXPECT_TRUE(ids.insert(std::string(rule.id)).second) << rule.id;
  const auto by_provider = catalogued_rules();
  EXPECT_EQ(by_provider.size(), figures::kProviderKeys);
  for (const auto& entry : by_provider) EXPECT_NE(find_description(entry.first), nullptr) << entry.first;
}

TEST(ProviderRules, EveryStepsRuleIsCataloguedUnderItsProviderAndEveryRuleHasAStep) {
  const auto by_provider = catalogued_rules();
  for (const auto& d : provider_descriptions()) {
    if (d.key == "system") continue;  // the program's own findings: no rules
    SCOPED_TRACE(std::string(d.key));
    const auto catalogued = by_provider.find(d.key);
    ASSERT_NE(catalogued, by_provider.end()) << "no catalogued rules";
    ASSERT_FALSE(d.scan.rule_ids.empty());
    std::set<std::string> stepped;
    for (auto id : d.scan.rule_ids) {
      EXPECT_TRUE(catalogued->second.contains(std::string(id))) << id << " is not catalogued";
      stepped.insert(std::string(id));
    }
    const auto without_steps = kRulesWithoutSteps.find(d.key);
    for (const auto& id : catalogued->second) {
      const bool listed = without_steps != kRulesWithoutSteps.end() && without_steps->second.contains(id);
      EXPECT_NE(stepped.contains(id), listed)
          << id << (listed ? " is listed without a step but has one" : " is catalogued without a step");
    }
  }
}

}  // namespace
}  // namespace veydrin::providers
