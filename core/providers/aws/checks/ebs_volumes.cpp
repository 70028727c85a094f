// EBS volumes: those attached to nothing (status "available") and older than the look-back
// window, and attached ones whose reads and writes both stayed below 100 a day, which are for
// review: a volume attached and in use may be read rarely and still hold what its instance needs.
// A volume Kubernetes provisioned for a PersistentVolume is left to the EKS check. The cleanup
// reads the volume again and deletes it only on the same advice.
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

struct Volume {
  std::string id;
  std::string type;
  std::int32_t size = 0;
};

Volume volume_of(const pugi::xml_node& item) {
  Volume v{item.child("volumeId").text().as_string(), "standard", item.child("size").text().as_int(0)};
  if (auto type = item.child("volumeType")) v.type = type.text().as_string();
  return v;
}

bool text_is(const pugi::xml_node& node, const char* name, std::string_view value) {
  return std::string_view(node.child(name).text().as_string()) == value;
}

// Why a volume's use keeps DELETE away, in the user's words.
std::string use_reason(VolumeUse use, const pugi::xml_node& item) {
  if (use == VolumeUse::attached)
    return "in use: attached to " +
           std::string(item.child("attachmentSet").child("item").child("instanceId").text().as_string());
  return "in use or changing: its status is " + std::string(item.child("status").text().as_string());
}

}  // namespace

VolumeUse volume_use(const pugi::xml_node& volume) {
  if (!volume.child("status")) return VolumeUse::unknown;
  if (text_is(volume.child("operator"), "managed", "true")) return VolumeUse::other;
  bool attached = false;
  for (auto attachment : volume.child("attachmentSet").children("item")) {
    // Attached to a resource an AWS service owns rather than to one of the account's instances.
    if (attachment.child("associatedResource") || attachment.child("instanceOwningService")) return VolumeUse::other;
    if (text_is(attachment, "status", "detached")) continue;
    if (!text_is(attachment, "status", "attached")) return VolumeUse::other;  // attaching, detaching, busy
    attached = true;
  }
  if (text_is(volume, "status", "available")) return attached ? VolumeUse::other : VolumeUse::unattached;
  if (text_is(volume, "status", "in-use") && attached) return VolumeUse::attached;
  return VolumeUse::other;  // creating, deleting, deleted, error
}

bool backs_persistent_volume(const pugi::xml_node& volume) {
  for (auto tag : volume.child("tagSet").children("item"))
    if (std::string_view(tag.child("key").text().as_string()).starts_with("kubernetes.io/created-for/pv/")) return true;
  return false;
}

Verdict judge_unattached_volume(const Scanner& scanner, const pugi::xml_node& item, std::vector<Unjudged>& unjudged) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  const Volume v = volume_of(item);
  const VolumeUse use = volume_use(item);
  if (use == VolumeUse::unknown) {
    add_unjudged(unjudged, v.id, "status", "the answer gives none");
    return {};
  }
  if (use != VolumeUse::unattached) return Verdict::none(use_reason(use, item));
  // A PersistentVolume keeps its disk while its pods are away (a StatefulSet scaled to zero):
  // the EKS check reports it, for review.
  if (backs_persistent_volume(item)) return Verdict::none("backs a Kubernetes PersistentVolume");
  auto recent = is_after(item, "createTime", scanner.window_start(days));
  if (!recent) {
    add_unjudged(unjudged, v.id, "createTime", "not given");
    return {};
  }
  if (*recent) return Verdict::none("created within the last " + std::to_string(days) + " day(s)");
  return Verdict::advise({v.id, "AWS", scanner.region, std::string(kEbsVolume.resource_type),
                          std::to_string(v.size) + " GB (" + v.type + ")", ebs_price_per_gb(v.type) * v.size,
                          "DELETE"});
}

void delete_volume(const Scanner& scanner, const std::string& volume_id) {
  scanner.ec2.call("DeleteVolume", {{"VolumeId", volume_id}});
}

CleanupResult clean_volume(const Scanner& scanner, const WastedResource& finding) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  const auto doc = describe_again(scanner.ec2, "DescribeVolumes", {{"VolumeId.1", finding.id}});
  if (!doc) return {false, std::string(kNoLongerFound)};
  pugi::xml_node volume = (*doc)->document_element().child("volumeSet").child("item");
  if (!volume || text_is(volume, "status", "deleted")) return {false, std::string(kNoLongerFound)};
  std::vector<Unjudged> unjudged;
  const Verdict verdict = judge_unattached_volume(scanner, volume, unjudged);
  return clean_on_verdict(verdict, unjudged, [&] { delete_volume(scanner, finding.id); });
}

CheckResult scan_ebs_volumes(const Scanner& scanner) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  net::QueryParams params;
  add_ec2_filter(params, 1, "status", {"available"});
  CheckResult out;
  scanner.ec2.list_all("DescribeVolumes", params, kEc2Paging, "volumeSet", "item", [&](const pugi::xml_node& item) {
    keep_finding(out, judge_unattached_volume(scanner, item, out.unjudged));
  });
  return out;
}

CheckResult scan_underutilized_ebs(const Scanner& scanner) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  scanner.window_start(days);  // refuse an impossible window before any request
  net::QueryParams params;
  add_ec2_filter(params, 1, "status", {"in-use"});
  std::vector<Volume> attached;
  CheckResult out;
  scanner.ec2.list_all("DescribeVolumes", params, kEc2Paging, "volumeSet", "item", [&](const pugi::xml_node& item) {
    const VolumeUse use = volume_use(item);
    if (use == VolumeUse::unknown)
      add_unjudged(out.unjudged, item.child("volumeId").text().as_string(), "status", "the answer gives none");
    if (use == VolumeUse::attached) attached.push_back(volume_of(item));
  });
  for (const auto& v : attached) {
    auto reads =
        scanner.read_metric({"AWS/EBS", "VolumeReadOps", {{"VolumeId", v.id}}, days}, Statistic::maximum, out.unjudged);
    auto writes = scanner.read_metric({"AWS/EBS", "VolumeWriteOps", {{"VolumeId", v.id}}, days}, Statistic::maximum,
                                      out.unjudged);
    if (!reads || !writes) continue;
    // Attached to a running or stopped instance is itself a use: the low figures are a signal only.
    if (*writes < 100.0 && *reads < 100.0)
      out.found.push_back({v.id, "AWS", scanner.region, "Underutilized EBS",
                           "Low IOPS (Attached but Idle, " + std::to_string(v.size) + "GB)", v.size * 0.08, "REVIEW"});
  }
  return out;
}

}  // namespace veydrin::aws
