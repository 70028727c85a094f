// Old machine image check of the AWS scanner: own images older than 180 days that no instance
// of the region was launched from.
#include <algorithm>

#include "core/net/timestamp.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::aws {
namespace {

constexpr std::int64_t kOldImageDays = 180;
constexpr double kOldImageMonthlyCost = 5.0;

}  // namespace

std::vector<WastedResource> Scanner::scan_old_amis() const {
  const std::int64_t cutoff = window_start(kOldImageDays);
  // Every instance in every state, every page: an image in use must never be flagged.
  std::vector<std::string> in_use;
  ec2.call_paged("DescribeInstances", {}, kEc2Paging, [&](const pugi::xml_node& answer) {
    for (auto reservation : answer.child("reservationSet").children("item"))
      for (auto item : reservation.child("instancesSet").children("item"))
        if (auto image = net::child_text(item, "imageId")) in_use.push_back(std::move(*image));
  });
  std::vector<WastedResource> out;
  ec2.call_paged("DescribeImages", {{"Owner.1", "self"}}, kEc2Paging, [&](const pugi::xml_node& answer) {
    for (auto item : answer.child("imagesSet").children("item")) {
      std::string created = item.child("creationDate").text().as_string();
      auto instant = net::parse_rfc3339(created);
      auto date = net::rfc3339_local_date(created);
      // Whole seconds against a whole-second cutoff: floor(t) < cutoff exactly when t < cutoff.
      if (!instant || !date || *instant >= cutoff) continue;
      std::string id = item.child("imageId").text().as_string();
      if (std::find(in_use.begin(), in_use.end(), id) != in_use.end()) continue;
      out.push_back({id, "AWS", region, "Old AMI", "Created: " + *date, kOldImageMonthlyCost, "DELETE"});
    }
  });
  return out;
}

}  // namespace veydrin::aws
