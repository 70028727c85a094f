// EBS volumes: those attached to nothing (status "available"), and attached ones whose reads and
// writes both stayed below 100 a day. The cleanup deletes one volume.
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

struct Volume {
  std::string id;
  std::string type;
  std::int32_t size = 0;
};

std::vector<Volume> describe_volumes(const Scanner& scanner, const std::string& status) {
  net::QueryParams params;
  add_ec2_filter(params, 1, "status", {status});
  std::vector<Volume> volumes;
  scanner.ec2.list_all("DescribeVolumes", params, kEc2Paging, "volumeSet", "item", [&](const pugi::xml_node& item) {
    Volume v{item.child("volumeId").text().as_string(), "standard", 0};
    if (auto type = item.child("volumeType")) v.type = type.text().as_string();
    v.size = item.child("size").text().as_int(0);
    volumes.push_back(std::move(v));
  });
  return volumes;
}

WastedResource finding(const Scanner& scanner, std::string id, std::string_view type, std::string details,
                       double cost) {
  return {std::move(id), "AWS", scanner.region, std::string(type), std::move(details), cost, "DELETE"};
}

}  // namespace

void delete_volume(const Scanner& scanner, const std::string& volume_id) {
  scanner.ec2.call("DeleteVolume", {{"VolumeId", volume_id}});
}

std::vector<WastedResource> scan_ebs_volumes(const Scanner& scanner) {
  std::vector<WastedResource> out;
  for (const auto& v : describe_volumes(scanner, "available")) {
    double cost = ebs_price_per_gb(v.type) * v.size;
    out.push_back(
        finding(scanner, v.id, kEbsVolume.resource_type, std::to_string(v.size) + " GB (" + v.type + ")", cost));
  }
  return out;
}

CheckResult scan_underutilized_ebs(const Scanner& scanner) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  scanner.window_start(days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& v : describe_volumes(scanner, "in-use")) {
    auto reads =
        scanner.read_metric({"AWS/EBS", "VolumeReadOps", {{"VolumeId", v.id}}, days}, Statistic::maximum, out.unjudged);
    auto writes = scanner.read_metric({"AWS/EBS", "VolumeWriteOps", {{"VolumeId", v.id}}, days}, Statistic::maximum,
                                      out.unjudged);
    if (!reads || !writes) continue;
    if (*writes < 100.0 && *reads < 100.0)
      out.found.push_back(finding(scanner, v.id, "Underutilized EBS",
                                  "Low IOPS (Attached but Idle, " + std::to_string(v.size) + "GB)", v.size * 0.08));
  }
  return out;
}

}  // namespace veydrin::aws
