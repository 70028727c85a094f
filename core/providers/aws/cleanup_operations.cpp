// The AWS cleanup: one delete or release request per kind of finding, sent once and never
// retried (the shared client retries nothing), with the finding's id as a form parameter only.
#include <array>
#include <stdexcept>

#include "core/providers/aws/scanner.h"

namespace veydrin::aws {

void Scanner::delete_volume(const std::string& volume_id) const { ec2.call("DeleteVolume", {{"VolumeId", volume_id}}); }

void Scanner::delete_snapshot(const std::string& snapshot_id) const {
  ec2.call("DeleteSnapshot", {{"SnapshotId", snapshot_id}});
}

void Scanner::delete_nat_gateway(const std::string& nat_gateway_id) const {
  ec2.call("DeleteNatGateway", {{"NatGatewayId", nat_gateway_id}});
}

void Scanner::deregister_image(const std::string& image_id) const {
  // The image's snapshots stay: DeleteAssociatedSnapshots is not asked for.
  ec2.call("DeregisterImage", {{"ImageId", image_id}});
}

void Scanner::delete_load_balancer(const std::string& load_balancer_arn) const {
  elbv2.call("DeleteLoadBalancer", {{"LoadBalancerArn", load_balancer_arn}});
}

void Scanner::release_eip(const std::string& public_ip) const {
  net::XmlDoc doc = ec2.call("DescribeAddresses", {{"PublicIp.1", public_ip}});
  pugi::xml_node first = doc->document_element().child("addressesSet").child("item");
  if (!first) return;  // the address is gone already: nothing left to release
  auto allocation_id = net::child_text(first, "allocationId");
  // Without an allocation id nothing can be released; calling it done would hide a billed address.
  if (!allocation_id || allocation_id->empty())
    throw std::runtime_error("Elastic IP " + public_ip + " has no allocation id in " + region);
  ec2.call("ReleaseAddress", {{"AllocationId", *allocation_id}});
}

CleanupOperation cleanup_operation(std::string_view resource_type) {
  static constexpr std::array<std::pair<std::string_view, CleanupOperation>, 7> table{{
      {"EBS Volume", &Scanner::delete_volume},
      {"Elastic IP", &Scanner::release_eip},
      {"EBS Snapshot", &Scanner::delete_snapshot},
      {"Load Balancer", &Scanner::delete_load_balancer},
      {"RDS Instance", &Scanner::terminate_rds_instance},
      {"NAT Gateway", &Scanner::delete_nat_gateway},
      {"Old AMI", &Scanner::deregister_image},
  }};
  for (const auto& [type, operation] : table)
    if (type == resource_type) return operation;
  return nullptr;
}

}  // namespace veydrin::aws
