// Machine images: own images older than 180 days that nothing of the region uses: no instance in
// any state was launched from them, no launch template's default or latest version and no Auto
// Scaling launch configuration names them, none was launched from them within those 180 days, and
// no lifecycle policy or backup made them. An image others may launch (public, or shared with
// accounts) or one that a template may pick through a parameter is for review, not deletion. The
// cleanup deregisters one and keeps its snapshots.
#include <set>

#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr std::int64_t kOldImageDays = 180;
constexpr double kOldImageMonthlyCost = 5.0;
// A launch template's image given as a Systems Manager parameter, resolved only at launch.
constexpr std::string_view kParameterImage = "resolve:ssm:";
constexpr const char* kLaunchConfigurationsPerPage = "100";  // the most Auto Scaling answers at once

struct ImageUse {
  std::set<std::string> images;  // named by an instance, a template (default or latest) or a launch configuration
  bool templates_by_parameter = false;
};

ImageUse images_in_use(const Scanner& scanner) {
  ImageUse use;
  // Every instance in every state, every page, those a service runs for the account included.
  list_instances(scanner, {{"IncludeManagedResources", "true"}}, [&](const pugi::xml_node& item) {
    if (auto image = net::child_text(item, "imageId")) use.images.insert(std::move(*image));
  });
  // The default and the latest version of every launch template: what a launch or a scaling group
  // takes from the template.
  scanner.ec2.list_all("DescribeLaunchTemplateVersions",
                       {{"LaunchTemplateVersion.1", "$Latest"},
                        {"LaunchTemplateVersion.2", "$Default"},
                        {"IncludeManagedResources", "true"}},
                       kEc2Paging, "launchTemplateVersionSet", "item", [&](const pugi::xml_node& version) {
                         std::string image = version.child("launchTemplateData").child("imageId").text().as_string();
                         if (image.starts_with(kParameterImage))
                           use.templates_by_parameter = true;
                         else if (!image.empty())
                           use.images.insert(std::move(image));
                       });
  // Every launch configuration: the image an Auto Scaling group that uses one launches.
  scanner.autoscaling.list_all("DescribeLaunchConfigurations", {{"MaxRecords", kLaunchConfigurationsPerPage}},
                               kNextTokenPaging, "LaunchConfigurations", "member", [&](const pugi::xml_node& item) {
                                 if (auto image = net::child_text(item, "ImageId"); image && !image->empty())
                                   use.images.insert(std::move(*image));
                               });
  return use;
}

// Whether the image's launch permissions name any account, organization or group.
bool shared_with_others(const Scanner& scanner, const std::string& image_id) {
  net::XmlDoc doc =
      scanner.ec2.call("DescribeImageAttribute", {{"ImageId", image_id}, {"Attribute", "launchPermission"}});
  return static_cast<bool>(doc->document_element().child("launchPermission").child("item"));
}

struct OldImage {
  std::string id;
  std::string date;
  bool is_public = false;
};

}  // namespace

void deregister_image(const Scanner& scanner, const std::string& image_id) {
  // The image's snapshots stay: DeleteAssociatedSnapshots is not asked for.
  scanner.ec2.call("DeregisterImage", {{"ImageId", image_id}});
}

CheckResult scan_old_amis(const Scanner& scanner) {
  const std::int64_t cutoff = scanner.window_start(kOldImageDays);
  const ImageUse use = images_in_use(scanner);
  std::vector<OldImage> unused;
  scanner.ec2.list_all(
      "DescribeImages", {{"Owner.1", "self"}}, kEc2Paging, "imagesSet", "item", [&](const pugi::xml_node& item) {
        std::string created = item.child("creationDate").text().as_string();
        auto instant = net::parse_rfc3339(created);
        auto date = net::rfc3339_local_date(created);
        // Whole seconds against a whole-second cutoff: floor(t) < cutoff exactly when t < cutoff.
        if (!instant || !date || *instant >= cutoff) return;
        // An image being registered or changing state is left alone; a deregistered one is gone.
        std::string_view state = item.child("imageState").text().as_string();
        if (state == "pending" || state == "transient" || state == "deregistered") return;
        std::string id = item.child("imageId").text().as_string();
        if (use.images.contains(id) || kept_by_a_schedule(item)) return;
        if (auto launched = net::child_text(item, "lastLaunchedTime")) {
          auto when = net::parse_rfc3339(*launched);
          if (!when || *when >= cutoff) return;  // launched from within the window, or unreadable
        }
        unused.push_back(
            {std::move(id), std::move(*date), std::string_view(item.child("isPublic").text().as_string()) == "true"});
      });

  CheckResult out;
  for (auto& image : unused) {
    std::string review;
    if (image.is_public) {
      review = "Public: other accounts may launch it.";
    } else if (use.templates_by_parameter) {
      review = "A launch template picks its image through a parameter: review before deregistering.";
    } else {
      try {
        if (shared_with_others(scanner, image.id)) review = "Shared with other accounts, which may launch it.";
      } catch (const net::Error& e) {
        add_unjudged(out.unjudged, image.id, "launch permissions", e.what());
        continue;
      }
    }
    std::string details = "Created: " + image.date;
    if (!review.empty()) details += ". " + review;
    out.found.push_back({std::move(image.id), "AWS", scanner.region, std::string(kOldImage.resource_type),
                         std::move(details), kOldImageMonthlyCost, review.empty() ? "DELETE" : "REVIEW"});
  }
  return out;
}

}  // namespace veydrin::aws
