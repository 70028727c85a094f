// Elastic IP check of the AWS scanner: addresses on nothing at all or on a stopped instance.
#include <algorithm>
#include <optional>

#include "core/providers/aws/scanner.h"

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

std::vector<WastedResource> Scanner::scan_elastic_ips() const {
  std::vector<Address> addresses;
  net::XmlDoc doc = ec2.call("DescribeAddresses");  // the service does not page addresses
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
    ec2.call_paged("DescribeInstances", params, kEc2Paging, [&](const pugi::xml_node& answer) {
      for (auto reservation : answer.child("reservationSet").children("item"))
        for (auto item : reservation.child("instancesSet").children("item"))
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
    if (details) out.push_back({a.public_ip, "AWS", region, "Elastic IP", details, kElasticIpMonthlyCost, "DELETE"});
  }
  return out;
}

}  // namespace veydrin::aws
