#include "core/k8s/finding_classification.h"

#include <gtest/gtest.h>

namespace vk = veydrin::k8s;
using veydrin::WastedResource;

TEST(K8sClassification, CategoriesOfTheSystemsResourceTypes) {
  const struct {
    const char* type;
    const char* category;
  } cases[] = {
      {"K8s Node Rightsizing", "node_rightsizing"},
      {"K8s Node (EKS)", "node_rightsizing"},
      {"K8s NodeGroup (EKS)", "node_rightsizing"},
      {"K8s Node Pool (AKS)", "node_rightsizing"},
      {"K8s NodeFloor Risk (GKE)", "node_rightsizing"},
      {"K8s Orphan PV", "orphan_pv"},
      {"K8s Orphan PV (EKS)", "orphan_pv"},
      {"K8s Orphan ENI (EKS)", "orphan_network"},
      {"K8s Orphan IP (AKS)", "orphan_network"},
      {"K8s Ownership Gap (GKE)", "ownership_gap"},
      {"K8s Workload Replica Drift", "other_k8s"},
      {"K8s LoadBalancer Review", "other_k8s"},
      {"K8s Requests/Limits Drift Proxy (AKS)", "other_k8s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vk::classify_k8s_category(c.type), c.category) << c.type;
    EXPECT_TRUE(vk::is_k8s_finding(c.type)) << c.type;
  }
  EXPECT_FALSE(vk::is_k8s_finding("EBS Volume"));
  EXPECT_TRUE(vk::is_k8s_finding("Leaks Report"));
}

TEST(K8sClassification, ActionProfilesAndFilter) {
  const struct {
    const char* category;
    const char* action;
    const char* key;
    std::int64_t priority;
  } cases[] = {
      {"orphan_pv", "delete", "cleanup_orphan_pv", 2},
      {"orphan_pv", "RIGHTSIZE", "rightsizing_review", 5},
      {"orphan_pv", "ARCHIVE", "governance_review", 7},
      {"orphan_pv", " DELETE", "governance_review", 7},
      {"ownership_gap", "", "enforce_owner_tags", 1},
      {"node_rightsizing", "DELETE", "cleanup_review", 6},
      {"other_k8s", "RIGHTSIZE", "rightsizing_review", 5},
      {"orphan_network", "Delete", "cleanup_orphan_network", 3},
      {"node_rightsizing", "rightsize", "rightsizing_node_floor", 4},
  };
  for (const auto& c : cases) {
    const auto profile = vk::k8s_action_profile(c.category, c.action);
    EXPECT_EQ(profile.action_key, c.key) << c.category << "/" << c.action;
    EXPECT_EQ(profile.priority, c.priority);
  }
  EXPECT_EQ(vk::k8s_action_profile("orphan_pv", "DELETE").recommendation,
            "Delete orphan PV disks after a two-step validation (no attached workload, retention window approved).");

  const auto kept = vk::filter_k8s_findings({{"1", "Kubernetes", "r", "Volume", "", 1, "DELETE"},
                                             {"2", "AWS", "r", "EC2 Instance", "", 1, "DELETE"},
                                             {"3", "AWS", "r", "K8s Node (EKS)", "", 1, "DELETE"}});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, "1");
  EXPECT_EQ(kept[1].id, "3");
}
