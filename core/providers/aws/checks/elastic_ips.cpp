// Elastic IPs: addresses on nothing at all, or on an instance stopped for longer than the
// look-back window and not hibernated; an address on an instance stopped more lately, hibernated,
// or whose stop time cannot be read is for review, and so is one that a reverse DNS record names
// or that comes from the account's own address pool. The cleanup reads the address and its
// instance again and releases it only on the same advice, detaching it first from that stopped
// instance.
#include <map>
#include <stdexcept>

#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kElasticIpMonthlyCost = 3.6;

bool has_text(const pugi::xml_node& item, const char* name) {
  auto value = net::child_text(item, name);
  return value && !value->empty();
}

// The stop time EC2 writes into an instance's `reason`: "User initiated (2024-01-15 10:22:33 GMT)".
std::optional<std::int64_t> stop_time(std::string_view reason) {
  const auto open = reason.rfind('(');
  const auto close = reason.rfind(" GMT)");
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return std::nullopt;
  std::string stamp(reason.substr(open + 1, close - open - 1));
  if (stamp.size() != 19 || stamp[10] != ' ') return std::nullopt;
  stamp[10] = 'T';
  return net::parse_rfc3339(stamp + "Z");
}

// Why an address on a stopped instance is only for review, empty when it is not.
std::string stopped_instance_review(const Scanner& scanner, const pugi::xml_node& instance) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  std::string_view code = instance.child("stateReason").child("code").text().as_string();
  if (code.find("Hibernate") != std::string_view::npos) return "its instance is hibernated";
  auto stopped = stop_time(instance.child("reason").text().as_string());
  if (!stopped) return "the instance's stop time cannot be read";
  if (*stopped >= scanner.window_start(days))
    return "its instance stopped within the last " + std::to_string(days) + " day(s)";
  return {};
}

// The instances the addresses are on, by id, from DescribeInstances.
std::map<std::string, pugi::xml_node> instances_by_id(const Scanner& scanner, const std::vector<std::string>& ids,
                                                      pugi::xml_document& keep) {
  std::map<std::string, pugi::xml_node> out;
  if (ids.empty()) return out;
  net::QueryParams params;
  for (std::size_t i = 0; i < ids.size(); ++i) params.emplace_back("InstanceId." + std::to_string(i + 1), ids[i]);
  list_instances(scanner, params, [&](const pugi::xml_node& item) {
    auto kept = keep.append_copy(item);
    out.emplace(kept.child("instanceId").text().as_string(), kept);
  });
  return out;
}

// Why an address that would be released is kept for review, empty when nothing keeps it, nullopt
// when that cannot be read. A reverse DNS record (set for mail, and lost with the address) and
// an address brought from the account's own range (`publicIpv4Pool` other than Amazon's) are
// signs the account means to keep this very address.
std::optional<std::string> kept_address_review(const Scanner& scanner, const pugi::xml_node& address,
                                               std::vector<Unjudged>& unjudged) {
  const std::string ip = address.child("publicIp").text().as_string();
  if (auto pool = net::child_text(address, "publicIpv4Pool"); pool && !pool->empty() && *pool != "amazon")
    return "it comes from the address pool " + *pool;
  auto allocation = net::child_text(address, "allocationId");
  if (!allocation || allocation->empty()) {
    add_unjudged(unjudged, ip, "allocationId", "not given");
    return std::nullopt;
  }
  std::string ptr;
  try {
    scanner.ec2.list_all("DescribeAddressesAttribute", {{"AllocationId.1", *allocation}, {"Attribute", "domain-name"}},
                         kEc2Paging, "addressSet", "item", [&](const pugi::xml_node& item) {
                           if (std::string_view(item.child("allocationId").text().as_string()) != *allocation) return;
                           ptr = item.child("ptrRecord").text().as_string();
                           // A record being set is as good as one set.
                           if (ptr.empty()) ptr = item.child("ptrRecordUpdate").child("value").text().as_string();
                         });
  } catch (const net::Error& e) {
    add_unjudged(unjudged, ip, "DescribeAddressesAttribute", e.what());
    return std::nullopt;
  }
  if (!ptr.empty()) return "the reverse DNS record " + ptr + " names it";
  return std::string();
}

std::optional<std::string> instance_of(const pugi::xml_node& address) {
  auto instance = net::child_text(address, "instanceId");
  if (instance && instance->empty()) instance.reset();
  return instance;
}

}  // namespace

namespace {

// The advice for an address nothing in the account uses, once what keeps it is read.
Verdict unless_kept(const Scanner& scanner, const pugi::xml_node& address, WastedResource finding,
                    std::vector<Unjudged>& unjudged) {
  auto review = kept_address_review(scanner, address, unjudged);
  if (!review) return {};
  if (review->empty()) return Verdict::advise(std::move(finding));
  finding.action_type = "REVIEW";
  return Verdict::advise(std::move(finding), "for review: " + *review);
}

}  // namespace

Verdict judge_address(const Scanner& scanner, const pugi::xml_node& address,
                      const std::map<std::string, pugi::xml_node>& instances, std::vector<Unjudged>& unjudged) {
  std::string ip = address.child("publicIp").text().as_string();
  WastedResource finding{
      ip, "AWS", scanner.region, std::string(kElasticIp.resource_type), "Unattached", kElasticIpMonthlyCost, "DELETE"};
  auto instance_id = instance_of(address);
  // Addresses on a NAT gateway, a load balancer or a bare interface carry no instanceId, only an
  // associationId and the networkInterfaceId; a service that manages an address names itself
  // in serviceManaged: all of these are in use.
  if (!instance_id) {
    if (has_text(address, "associationId") || has_text(address, "networkInterfaceId") ||
        has_text(address, "serviceManaged"))
      return Verdict::none("in use: associated with " +
                           net::child_text(address, "networkInterfaceId").value_or("a service's resource"));
    return unless_kept(scanner, address, std::move(finding), unjudged);
  }
  auto instance = instances.find(*instance_id);
  const std::string state = instance == instances.end()
                                ? std::string()
                                : instance->second.child("instanceState").child("name").text().as_string();
  if (state != "stopped")
    return Verdict::none("in use: attached to " + *instance_id + (state.empty() ? "" : " (" + state + ")"));
  finding.details = "Attached to Stopped Instance";
  if (auto review = stopped_instance_review(scanner, instance->second); !review.empty()) {
    finding.action_type = "REVIEW";
    return Verdict::advise(std::move(finding), "for review: " + review);
  }
  return unless_kept(scanner, address, std::move(finding), unjudged);
}

CleanupResult clean_elastic_ip(const Scanner& scanner, const WastedResource& finding) {
  const std::string& public_ip = finding.id;
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  const auto doc = describe_again(scanner.ec2, "DescribeAddresses", {{"PublicIp.1", public_ip}});
  pugi::xml_node first = doc ? (*doc)->document_element().child("addressesSet").child("item") : pugi::xml_node();
  if (!first) return {true, {}};  // the address is gone already: nothing left to release or bill
  pugi::xml_document kept;
  std::vector<std::string> ids;
  if (auto instance = instance_of(first)) ids.push_back(*instance);
  std::vector<Unjudged> unjudged;
  const Verdict verdict = judge_address(scanner, first, instances_by_id(scanner, ids, kept), unjudged);
  auto allocation_id = net::child_text(first, "allocationId");
  // Without an allocation id nothing can be released (nor its reverse DNS record asked, which
  // leaves an address nothing uses unjudged); calling it done or merely left would hide a billed
  // address.
  const bool unused_but_unjudged = !verdict.finding && verdict.reason.empty();
  if ((!allocation_id || allocation_id->empty()) && (verdict.deletes() || unused_but_unjudged))
    throw std::runtime_error("Elastic IP " + public_ip + " has no allocation id in " + scanner.region);
  if (!verdict.deletes()) return clean_on_verdict(verdict, unjudged, {});
  // Outside the default VPC an associated address cannot be released (InvalidIPAddress.InUse): the
  // judgement let it through only on the stopped instance it is reported for.
  if (auto association = net::child_text(first, "associationId"); association && !association->empty())
    scanner.ec2.call("DisassociateAddress", {{"AssociationId", *association}});
  scanner.ec2.call("ReleaseAddress", {{"AllocationId", *allocation_id}});
  return {true, {}};
}

void release_eip(const Scanner& scanner, const std::string& public_ip) {
  const CleanupResult result = clean_elastic_ip(scanner, {public_ip, "AWS", scanner.region, "Elastic IP"});
  if (!result.cleaned)
    throw std::runtime_error("Elastic IP " + public_ip + " in " + scanner.region + " was left: " + result.reason);
}

CheckResult scan_elastic_ips(const Scanner& scanner) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  net::XmlDoc doc = scanner.ec2.call("DescribeAddresses");  // the service does not page addresses
  std::vector<std::string> ids;
  for (auto item : doc->document_element().child("addressesSet").children("item"))
    if (auto instance = instance_of(item)) ids.push_back(*instance);
  pugi::xml_document kept;
  const auto instances = instances_by_id(scanner, ids, kept);
  CheckResult out;
  for (auto item : doc->document_element().child("addressesSet").children("item"))
    keep_finding(out, judge_address(scanner, item, instances, out.unjudged));
  return out;
}

}  // namespace veydrin::aws
