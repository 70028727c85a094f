// The full AWS check sequence: every check but the log check, in a fixed order. What a check could
// not judge is left out of this sequence's findings.
#include <exception>

#include "core/providers/aws/checks.h"

namespace veydrin::aws {

const std::vector<ScanStep>& full_scan_steps() {
  static const std::vector<ScanStep> steps{
      {"scan_ebs_volumes", [](const Scanner& s) { return scan_ebs_volumes(s); }},
      {"scan_elastic_ips", [](const Scanner& s) { return scan_elastic_ips(s); }},
      {"scan_snapshots", [](const Scanner& s) { return scan_snapshots(s, s.scan_policy.lookback_days); }},
      {"scan_load_balancers", [](const Scanner& s) { return scan_load_balancers(s); }},
      {"scan_stopped_rds_instances", [](const Scanner& s) { return scan_stopped_rds_instances(s); }},
      {"scan_idle_instances", [](const Scanner& s) { return scan_idle_instances(s); }},
      {"scan_oversized_instances", [](const Scanner& s) { return scan_oversized_instances(s); }},
      {"scan_idle_rds", [](const Scanner& s) { return scan_idle_rds(s); }},
      {"scan_idle_nat_gateways", [](const Scanner& s) { return scan_idle_nat_gateways(s); }},
      {"scan_old_amis", [](const Scanner& s) { return scan_old_amis(s); }},
      {"scan_underutilized_ebs", [](const Scanner& s) { return scan_underutilized_ebs(s); }},
      {"scan_s3_buckets", [](const Scanner& s) { return scan_s3_buckets(s); }},
      {"scan_eks_idle_nodes", [](const Scanner& s) { return scan_eks_idle_nodes(s); }},
      {"scan_eks_nodegroup_floor_risk", [](const Scanner& s) { return scan_eks_nodegroup_floor_risk(s); }},
      {"scan_eks_orphan_pv_volumes", [](const Scanner& s) { return scan_eks_orphan_pv_volumes(s); }},
      {"scan_eks_orphan_enis", [](const Scanner& s) { return scan_eks_orphan_enis(s); }},
      {"scan_eks_missing_owner_tags", [](const Scanner& s) { return scan_eks_missing_owner_tags(s); }},
      {"scan_eks_requests_limits_drift_proxy",
       [](const Scanner& s) { return scan_eks_requests_limits_drift_proxy(s); }},
  };
  return steps;
}

std::vector<WastedResource> Scanner::scan() const {
  std::vector<WastedResource> out;
  for (const auto& step : full_scan_steps()) {
    try {
      auto findings = step.run(*this).found;
      out.insert(out.end(), std::make_move_iterator(findings.begin()), std::make_move_iterator(findings.end()));
    } catch (const std::exception&) {
      // A failed step adds nothing; the sequence goes on and never fails as a whole.
    }
  }
  return out;
}

}  // namespace veydrin::aws
