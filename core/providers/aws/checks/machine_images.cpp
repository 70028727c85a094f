// Machine images: own images older than 180 days that nothing of the region uses: no instance in
// any state was launched from them, no version of a launch template, no Auto Scaling launch
// configuration or group and no EC2 Fleet or Spot Fleet names them, none was launched from them
// within those 180 days, and no lifecycle policy or backup made them. An image others may launch
// (public, or shared with accounts), one under deregistration protection, or one that a template
// may pick through a parameter is for review, not deletion. The cleanup reads the image and
// what launches from it again, deregisters it only on the same advice, and keeps its snapshots.
#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr std::int64_t kOldImageDays = 180;
constexpr double kOldImageMonthlyCost = 5.0;

// Whether the image's launch permissions name any account, organization or group.
bool shared_with_others(const Scanner& scanner, const std::string& image_id) {
  net::XmlDoc doc =
      scanner.ec2.call("DescribeImageAttribute", {{"ImageId", image_id}, {"Attribute", "launchPermission"}});
  return static_cast<bool>(doc->document_element().child("launchPermission").child("item"));
}

}  // namespace

LaunchSources images_in_use(const Scanner& scanner) {
  LaunchSources use = read_launch_sources(scanner);
  // Every instance in every state, every page, those a service runs for the account included.
  list_instances(scanner, {{"IncludeManagedResources", "true"}}, [&](const pugi::xml_node& item) {
    if (auto image = net::child_text(item, "imageId")) use.images.insert(std::move(*image));
  });
  return use;
}

Verdict judge_old_image(const Scanner& scanner, const pugi::xml_node& item, const LaunchSources& use,
                        std::vector<Unjudged>& unjudged) {
  const std::int64_t cutoff = scanner.window_start(kOldImageDays);
  std::string id = item.child("imageId").text().as_string();
  std::string created = item.child("creationDate").text().as_string();
  auto instant = net::parse_rfc3339(created);
  auto date = net::rfc3339_local_date(created);
  // Whole seconds against a whole-second cutoff: floor(t) < cutoff exactly when t < cutoff.
  if (!instant || !date) return Verdict::none("its creation date cannot be read");
  if (*instant >= cutoff) return Verdict::none("created within the last 180 days");
  // An image being registered or changing state is left alone; a deregistered one is gone.
  std::string_view state = item.child("imageState").text().as_string();
  if (state == "pending" || state == "transient" || state == "deregistered")
    return Verdict::none("not available: its state is " + std::string(state));
  if (use.images.contains(id)) return Verdict::none("in use: an instance, template, group or fleet names it");
  if (kept_by_a_schedule(item)) return Verdict::none("kept by a lifecycle policy or a backup");
  if (auto launched = net::child_text(item, "lastLaunchedTime")) {
    auto when = net::parse_rfc3339(*launched);
    if (!when || *when >= cutoff) return Verdict::none("in use: launched from within the last 180 days");
  }
  std::string review;
  const std::string protection = item.child("deregistrationProtection").text().as_string();
  if (std::string_view(item.child("isPublic").text().as_string()) == "true") {
    review = "Public: other accounts may launch it.";
  } else if (!protection.empty() && protection != "disabled") {
    review = "Deregistration protection is on.";
  } else if (use.templates_by_parameter) {
    review = "A launch template picks its image through a parameter: review before deregistering.";
  } else {
    try {
      if (shared_with_others(scanner, id)) review = "Shared with other accounts, which may launch it.";
    } catch (const net::Error& e) {
      add_unjudged(unjudged, id, "launch permissions", e.what());
      return {};
    }
  }
  std::string details = "Created: " + *date;
  if (!review.empty()) details += ". " + review;
  return Verdict::advise({std::move(id), "AWS", scanner.region, std::string(kOldImage.resource_type),
                          std::move(details), kOldImageMonthlyCost, review.empty() ? "DELETE" : "REVIEW"},
                         review.empty() ? std::string() : "for review: " + review);
}

void deregister_image(const Scanner& scanner, const std::string& image_id) {
  // The image's snapshots stay: DeleteAssociatedSnapshots is not asked for.
  scanner.ec2.call("DeregisterImage", {{"ImageId", image_id}});
}

CleanupResult clean_old_image(const Scanner& scanner, const WastedResource& finding) {
  const auto doc = describe_again(scanner.ec2, "DescribeImages", {{"ImageId.1", finding.id}});
  if (!doc) return {false, std::string(kNoLongerFound)};
  pugi::xml_node image = (*doc)->document_element().child("imagesSet").child("item");
  if (!image || std::string_view(image.child("imageState").text().as_string()) == "deregistered")
    return {false, std::string(kNoLongerFound)};
  std::vector<Unjudged> unjudged;
  const Verdict verdict = judge_old_image(scanner, image, images_in_use(scanner), unjudged);
  return clean_on_verdict(verdict, unjudged, [&] { deregister_image(scanner, finding.id); });
}

CheckResult scan_old_amis(const Scanner& scanner) {
  scanner.window_start(kOldImageDays);  // refuse an impossible window before any request
  const LaunchSources use = images_in_use(scanner);
  pugi::xml_document images;  // judged once the listing is read
  scanner.ec2.list_all("DescribeImages", {{"Owner.1", "self"}}, kEc2Paging, "imagesSet", "item",
                       [&](const pugi::xml_node& item) { images.append_copy(item); });
  CheckResult out;
  for (auto image : images.children()) keep_finding(out, judge_old_image(scanner, image, use, out.unjudged));
  return out;
}

}  // namespace veydrin::aws
