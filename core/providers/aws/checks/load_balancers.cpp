// Load balancers: the listing proves access; no property of a load balancer decides anything yet,
// so nothing here advises deleting one. The cleanup of a load balancer reported before reads it
// again and, as no judgement finds it unused, leaves it.
#include "core/providers/aws/checks.h"

namespace veydrin::aws {

void delete_load_balancer(const Scanner& scanner, const std::string& load_balancer_arn) {
  scanner.elbv2.call("DeleteLoadBalancer", {{"LoadBalancerArn", load_balancer_arn}});
}

CleanupResult clean_load_balancer(const Scanner& scanner, const WastedResource& finding) {
  const auto doc = describe_again(scanner.elbv2, "DescribeLoadBalancers", {{"LoadBalancerArns.member.1", finding.id}});
  if (!doc || !result_child((*doc)->document_element(), "LoadBalancers").child("member"))
    return {false, std::string(kNoLongerFound)};
  return {false, "no check finds a load balancer unused: its targets and traffic are not judged"};
}

CheckResult scan_load_balancers(const Scanner& scanner) {
  scanner.elbv2.call("DescribeLoadBalancers");
  return {};
}

}  // namespace veydrin::aws
