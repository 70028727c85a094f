// What the region launches from: the images and snapshots named by every version of every launch
// template, the Auto Scaling launch configurations and groups, and the EC2 Fleets and Spot Fleets.
// Any version of a template may be launched (a group or a fleet pins one by its number), so every
// version counts.
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

// A launch template's image given as a Systems Manager parameter, resolved only at launch.
constexpr std::string_view kParameterImage = "resolve:ssm:";
constexpr const char* kAutoScalingPerPage = "100";  // the most Auto Scaling answers at once

void add_text(std::set<std::string>& into, const pugi::xml_node& node, const char* member) {
  if (auto value = net::child_text(node, member); value && !value->empty()) into.insert(std::move(*value));
}

// The snapshots of a block device mapping list: EC2's lower-case `ebs.snapshotId`, or Auto
// Scaling's `Ebs.SnapshotId` under `member`.
void add_mapped_snapshots(std::set<std::string>& into, const pugi::xml_node& mappings) {
  for (auto mapping : mappings.children("item")) add_text(into, mapping.child("ebs"), "snapshotId");
  for (auto mapping : mappings.children("member")) add_text(into, mapping.child("Ebs"), "SnapshotId");
}

void read_templates(const Scanner& scanner, LaunchSources& sources) {
  std::vector<std::string> templates;
  scanner.ec2.list_all("DescribeLaunchTemplates", {{"IncludeManagedResources", "true"}}, kEc2Paging, "launchTemplates",
                       "item", [&](const pugi::xml_node& item) {
                         if (auto id = net::child_text(item, "launchTemplateId"); id && !id->empty())
                           templates.push_back(std::move(*id));
                       });
  for (const auto& id : templates)
    scanner.ec2.list_all("DescribeLaunchTemplateVersions",
                         {{"LaunchTemplateId", id}, {"IncludeManagedResources", "true"}}, kEc2Paging,
                         "launchTemplateVersionSet", "item", [&](const pugi::xml_node& version) {
                           auto data = version.child("launchTemplateData");
                           std::string image = data.child("imageId").text().as_string();
                           if (image.starts_with(kParameterImage))
                             sources.templates_by_parameter = true;
                           else if (!image.empty())
                             sources.images.insert(std::move(image));
                           add_mapped_snapshots(sources.snapshots, data.child("blockDeviceMappingSet"));
                         });
}

void read_auto_scaling(const Scanner& scanner, LaunchSources& sources) {
  scanner.autoscaling.list_all("DescribeLaunchConfigurations", {{"MaxRecords", kAutoScalingPerPage}}, kNextTokenPaging,
                               "LaunchConfigurations", "member", [&](const pugi::xml_node& item) {
                                 add_text(sources.images, item, "ImageId");
                                 add_mapped_snapshots(sources.snapshots, item.child("BlockDeviceMappings"));
                               });
  // A mixed-instances group may give an image of its own per instance type.
  scanner.autoscaling.list_all(
      "DescribeAutoScalingGroups", {{"MaxRecords", kAutoScalingPerPage}}, kNextTokenPaging, "AutoScalingGroups",
      "member", [&](const pugi::xml_node& group) {
        for (auto override_ :
             group.child("MixedInstancesPolicy").child("LaunchTemplate").child("Overrides").children("member"))
          add_text(sources.images, override_, "ImageId");
      });
}

void read_fleets(const Scanner& scanner, LaunchSources& sources) {
  scanner.ec2.list_all("DescribeFleets", {}, kEc2Paging, "fleetSet", "item", [&](const pugi::xml_node& fleet) {
    for (auto config : fleet.child("launchTemplateConfigs").children("item"))
      for (auto override_ : config.child("overrides").children("item")) {
        add_text(sources.images, override_, "imageId");
        add_mapped_snapshots(sources.snapshots, override_.child("blockDeviceMappingSet"));
      }
  });
  scanner.ec2.list_all("DescribeSpotFleetRequests", {}, kEc2Paging, "spotFleetRequestConfigSet", "item",
                       [&](const pugi::xml_node& request) {
                         auto config = request.child("spotFleetRequestConfig");
                         for (auto spec : config.child("launchSpecifications").children("item")) {
                           add_text(sources.images, spec, "imageId");
                           add_mapped_snapshots(sources.snapshots, spec.child("blockDeviceMapping"));
                         }
                       });
}

}  // namespace

LaunchSources read_launch_sources(const Scanner& scanner) {
  LaunchSources sources;
  read_templates(scanner, sources);
  read_auto_scaling(scanner, sources);
  read_fleets(scanner, sources);
  return sources;
}

}  // namespace veydrin::aws
