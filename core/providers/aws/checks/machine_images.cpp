// Machine images: own images older than 180 days that no instance of the region was launched
// from. The cleanup deregisters one and keeps its snapshots.
#include <algorithm>

#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr std::int64_t kOldImageDays = 180;
constexpr double kOldImageMonthlyCost = 5.0;

}  // namespace

void deregister_image(const Scanner& scanner, const std::string& image_id) {
  // The image's snapshots stay: DeleteAssociatedSnapshots is not asked for.
  scanner.ec2.call("DeregisterImage", {{"ImageId", image_id}});
}

std::vector<WastedResource> scan_old_amis(const Scanner& scanner) {
  const std::int64_t cutoff = scanner.window_start(kOldImageDays);
  // Every instance in every state, every page: an image in use must never be flagged.
  std::vector<std::string> in_use;
  list_instances(scanner, {}, [&](const pugi::xml_node& item) {
    if (auto image = net::child_text(item, "imageId")) in_use.push_back(std::move(*image));
  });
  std::vector<WastedResource> out;
  scanner.ec2.list_all("DescribeImages", {{"Owner.1", "self"}}, kEc2Paging, "imagesSet", "item",
                       [&](const pugi::xml_node& item) {
                         std::string created = item.child("creationDate").text().as_string();
                         auto instant = net::parse_rfc3339(created);
                         auto date = net::rfc3339_local_date(created);
                         // Whole seconds against a whole-second cutoff: floor(t) < cutoff exactly when t < cutoff.
                         if (!instant || !date || *instant >= cutoff) return;
                         std::string id = item.child("imageId").text().as_string();
                         if (std::find(in_use.begin(), in_use.end(), id) != in_use.end()) return;
                         out.push_back({id, "AWS", scanner.region, std::string(kOldImage.resource_type),
                                        "Created: " + *date, kOldImageMonthlyCost, "DELETE"});
                       });
  return out;
}

}  // namespace veydrin::aws
