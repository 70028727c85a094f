// Load balancers: the listing proves access; no property of a load balancer decides anything yet.
// The cleanup deletes one by its ARN.
#include "core/providers/aws/checks.h"

namespace veydrin::aws {

void delete_load_balancer(const Scanner& scanner, const std::string& load_balancer_arn) {
  scanner.elbv2.call("DeleteLoadBalancer", {{"LoadBalancerArn", load_balancer_arn}});
}

std::vector<WastedResource> scan_load_balancers(const Scanner& scanner) {
  scanner.elbv2.call("DescribeLoadBalancers");
  return {};
}

}  // namespace veydrin::aws
