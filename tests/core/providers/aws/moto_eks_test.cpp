// The EKS checks against a local moto server holding tagged instances, volumes and network
// interfaces made by boto3, with CPU figures put through PutMetricData. Skipped where moto or
// boto3 is absent.
#include <gtest/gtest.h>

#include <algorithm>

#include "moto_server.h"

namespace veydrin::aws {
namespace {

std::vector<std::string> found(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id + " " + f.details);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(MotoEks, ChecksFindWhatBoto3Made) {
  MotoServer moto;
  if (std::string why = moto.start("moto_eks_fixture.py"); !why.empty()) GTEST_SKIP() << "skipped: " << why;
  Scanner s = moto.scanner();

  // The node without a datapoint is unknown to every node check, never idle.
  const auto fresh_unjudged = [&](const CheckResult& result) {
    ASSERT_EQ(result.unjudged.size(), 1u);
    EXPECT_EQ(result.unjudged[0].request, moto.id("fresh") + " CPUUtilization");
  };
  const auto judged_but_fresh = [&](CheckResult result) {
    fresh_unjudged(result);
    return std::move(result.found);
  };
  const std::string idle = " node with low utilization (Max CPU ";
  EXPECT_EQ(found(judged_but_fresh(scan_eks_idle_nodes(s))),
            sorted({moto.id("web_m") + " EKS cluster 'prod'" + idle +
                        "1.0% over 7d). Review node-group rightsize/drain plan.",
                    moto.id("web_c") + " EKS cluster 'prod'" + idle +
                        "0.0% over 7d). Review node-group rightsize/drain plan."}));
  EXPECT_EQ(
      found(judged_but_fresh(scan_eks_nodegroup_floor_risk(s))),
      std::vector<std::string>{"prod/web Node group 'prod/web' has 3 running nodes with low average CPU (1.3% over "
                               "7d). Review baseline node-group floor."});
  EXPECT_EQ(found(judged_but_fresh(scan_eks_requests_limits_drift_proxy(s))),
            std::vector<std::string>{"prod/web Node group 'prod/web' runs 3 node(s) (2 large class) with low avg CPU "
                                     "1.3% over 7d. Review pod requests/limits and binpack policy."});
  const std::string gap =
      " EKS node in cluster 'prod' has no owner/team/cost tag. Add ownership tags to enable "
      "namespace/team chargeback.";
  EXPECT_EQ(found(judged(scan_eks_missing_owner_tags(s))),
            sorted({moto.id("web_m") + gap, moto.id("web_c") + gap, moto.id("web_t") + gap}));
  // Made just now: left alone within the look-back window, found a window later.
  EXPECT_TRUE(judged(scan_eks_orphan_pv_volumes(s)).empty());
  EXPECT_EQ(found(judged(scan_eks_orphan_pv_volumes(moto.scanner({2.0, 5.0, -1})))),
            std::vector<std::string>{
                moto.id("pv") + " Unattached Kubernetes-tagged volume (20 GB, gp3). Review stale PVC/PV cleanup."});
  const std::string eni = ". Review stale CNI attachment lifecycle.";
  EXPECT_EQ(
      found(judged(scan_eks_orphan_enis(s))),
      sorted({moto.id("eni_described") +
                  " Available network interface with Kubernetes/EKS footprint ('Amazon "
                  "EKS prod')" +
                  eni,
              moto.id("eni_tagged") + " Available network interface with Kubernetes/EKS footprint ('plain')" + eni}));
}

}  // namespace
}  // namespace veydrin::aws
