#include "app/governance/governance_labels.h"

#include <gtest/gtest.h>

namespace veydrin::governance {
namespace {

TEST(GovernanceLabelsTest, ProviderDisplayNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"  aWs ", "AWS"},
      {"google cloud", "GCP"},
      {"Google-Cloud", "GCP"},
      {"google_cloud", "GCP"},
      {"google", "Google"},
      {"Alibaba Cloud (cn-hangzhou)", "Alibaba Cloud"},
      {"DigitalOcean", "Digitalocean"},
      {"oracle-cloud_infra", "Oracle Cloud Infra"},
      {"(beta) thing", "(beta) Thing"},
      {"\u00e9lan cloud", "\u00e9lan Cloud"},
      {"  ", "Unknown"},
  };
  for (const auto& [name, display] : cases) EXPECT_EQ(normalize_governance_provider(name), display) << name;
}

TEST(GovernanceLabelsTest, AccountLabelsCollapseWhiteSpace) {
  EXPECT_EQ(normalize_governance_account_label("  Prod \t  Main\u3000Acct "), "Prod Main Acct");
  EXPECT_EQ(normalize_governance_account_label(" \n "), "");
}

}  // namespace
}  // namespace veydrin::governance
