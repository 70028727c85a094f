// Elastic IPs: addresses on nothing at all or on a stopped instance. The cleanup releases one.
#include <algorithm>
#include <stdexcept>

#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kElasticIpMonthlyCost = 3.6;

struct Address {
  std::string public_ip;
  std::optional<std::string> instance_id;
  bool associated = false;  // on an instance, a NAT gateway, a load balancer or a bare network interface
};

bool has_text(const pugi::xml_node& item, const char* name) {
  auto value = net::child_text(item, name);
  return value && !value->empty();
}

}  // namespace

void release_eip(const Scanner& scanner, const std::string& public_ip) {
  net::XmlDoc doc = scanner.ec2.call("DescribeAddresses", {{"PublicIp.1", public_ip}});
  pugi::xml_node first = doc->document_element().child("addressesSet").child("item");
  if (!first) return;  // the address is gone already: nothing left to release
  auto allocation_id = net::child_text(first, "allocationId");
  // Without an allocation id nothing can be released; calling it done would hide a billed address.
  if (!allocation_id || allocation_id->empty())
    throw std::runtime_error("Elastic IP " + public_ip + " has no allocation id in " + scanner.region);
  scanner.ec2.call("ReleaseAddress", {{"AllocationId", *allocation_id}});
}

std::vector<WastedResource> scan_elastic_ips(const Scanner& scanner) {
  std::vector<Address> addresses;
  net::XmlDoc doc = scanner.ec2.call("DescribeAddresses");  // the service does not page addresses
  for (auto item : doc->document_element().child("addressesSet").children("item")) {
    auto instance = net::child_text(item, "instanceId");
    if (instance && instance->empty()) instance.reset();
    // Addresses on a NAT gateway, a load balancer or a bare interface carry no instanceId, only an
    // associationId and the networkInterfaceId: they are in use.
    bool associated = instance || has_text(item, "associationId") || has_text(item, "networkInterfaceId");
    addresses.push_back({item.child("publicIp").text().as_string(), std::move(instance), associated});
  }
  if (addresses.empty()) return {};

  std::vector<std::string> attached;
  for (const auto& a : addresses)
    if (a.instance_id) attached.push_back(*a.instance_id);
  std::vector<std::string> stopped;
  if (!attached.empty()) {
    net::QueryParams params;
    for (std::size_t i = 0; i < attached.size(); ++i)
      params.emplace_back("InstanceId." + std::to_string(i + 1), attached[i]);
    list_instances(scanner, params, [&](const pugi::xml_node& item) {
      if (std::string_view(item.child("instanceState").child("name").text().as_string()) == "stopped")
        stopped.push_back(item.child("instanceId").text().as_string());
    });
  }

  std::vector<WastedResource> out;
  for (const auto& a : addresses) {
    const char* details = nullptr;
    if (!a.associated)
      details = "Unattached";
    else if (a.instance_id && std::find(stopped.begin(), stopped.end(), *a.instance_id) != stopped.end())
      details = "Attached to Stopped Instance";
    if (details)
      out.push_back({a.public_ip, "AWS", scanner.region, std::string(kElasticIp.resource_type), details,
                     kElasticIpMonthlyCost, "DELETE"});
  }
  return out;
}

}  // namespace veydrin::aws
