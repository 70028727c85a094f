// Elastic IP check of the AWS scanner: addresses on no instance or on a stopped one.
#include <algorithm>
#include <optional>

#include "core/providers/aws/scanner.h"

namespace veydrin::aws {
namespace {

constexpr double kElasticIpMonthlyCost = 3.6;

struct Address {
  std::string public_ip;
  std::optional<std::string> instance_id;
};

}  // namespace

std::vector<WastedResource> Scanner::scan_elastic_ips() const {
  std::vector<Address> addresses;
  net::XmlDoc doc = ec2.call("DescribeAddresses");  // the service does not page addresses
  for (auto item : doc->document_element().child("addressesSet").children("item")) {
    auto instance = net::child_text(item, "instanceId");
    if (instance && instance->empty()) instance.reset();
    addresses.push_back({item.child("publicIp").text().as_string(), std::move(instance)});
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
    if (!a.instance_id)
      details = "Unattached";
    else if (std::find(stopped.begin(), stopped.end(), *a.instance_id) != stopped.end())
      details = "Attached to Stopped Instance";
    if (details) out.push_back({a.public_ip, "AWS", region, "Elastic IP", details, kElasticIpMonthlyCost, "DELETE"});
  }
  return out;
}

}  // namespace veydrin::aws
