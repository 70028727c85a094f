// The four checks of the template and its connection test, read off the member's row: each item
// of a listing is examined on its own and skipped, silently, at the first probe that rejects it.
#include <algorithm>
#include <cmath>

#include "core/json/number_format.h"
#include "core/net/url.h"
#include "core/providers/equinix/equinix_projects.h"
#include "core/providers/full_scan.h"
#include "core/providers/openstack/scoped_paths.h"
#include "core/providers/rest_template/template_scanner.h"
#include "core/text/utf8.h"

namespace veydrin::rest_template {
namespace {

using json::Value;

constexpr double kBytesPerGib = 1'073'741'824.0;

bool contains_any(std::string_view text, const Names& words) {
  for (auto word : words)
    if (text.find(word) != std::string_view::npos) return true;
  return false;
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool non_empty_array(const Value* v) { return v && v->is_array() && !v->empty(); }

// Sizes in GB. A non-finite number counts as missing: an infinite cost has no JSON form.
double size_in_gb(std::optional<double> read, const SizeRule& rule) {
  if (!read || !std::isfinite(*read)) return rule.fallback;
  double gb = *read;
  // A byte count of 1 GiB or more; smaller values are GB already.
  if (rule.bytes && gb >= kBytesPerGib) gb /= kBytesPerGib;
  if (rule.floor == SizeRule::Floor::fallback_unless_positive && gb <= 0) return rule.fallback;
  if (rule.floor == SizeRule::Floor::at_least_one && gb < 1) return 1;
  return gb;
}

bool instance_stopped(const InstanceCheck& check, const std::string& status) {
  switch (check.stopped) {
    case InstanceCheck::Stopped::contains_word:
      return contains_any(status, check.stop_words);
    case InstanceCheck::Stopped::word_or_inactive:
      return contains_any(status, check.stop_words) || status == "inactive";
    case InstanceCheck::Stopped::settled_state:
      return std::find(check.stop_words.begin(), check.stop_words.end(), status) != check.stop_words.end();
  }
  return false;
}

}  // namespace

std::vector<WastedResource> TemplateScanner::scan_instances() const {
  const InstanceCheck& check = member_->instances;
  std::vector<WastedResource> out;
  for_each_item(check.listing, [&](const Value& item) {
    std::string status = text::to_lower_unicode(text(item, check.status));
    if (!instance_stopped(check, status)) return;
    std::string id = text(item, check.id);
    if (id.empty()) return;
    std::string label = text(item, check.name);
    std::string region = text(item, check.region);
    std::string type = text(item, check.type);
    std::string details =
        std::string(check.details) + (label.empty() ? id : label) + " (" + (type.empty() ? "unknown" : type) + ")";
    out.push_back({std::move(id), std::string(member_->name), region.empty() ? "global" : std::move(region),
                   std::string(check.resource_type), std::move(details), check.monthly_cost, "DELETE"});
  });
  return out;
}

std::vector<WastedResource> TemplateScanner::scan_volumes() const {
  const VolumeCheck& check = member_->volumes;
  std::vector<WastedResource> out;
  for_each_item(check.listing, [&](const Value& item) {
    std::string kind = text::to_lower_unicode(text(item, check.kind_names));
    if (check.kind == VolumeCheck::Kind::not_backup && (contains(kind, "backup") || contains(kind, "snapshot"))) return;
    if (check.kind == VolumeCheck::Kind::available_status && !contains_any(kind, {"available", "detached", "unused"}))
      return;
    if (!text(item, check.attached).empty()) return;
    if (check.attachments_array && non_empty_array(value_by_path(item, "attachments"))) return;
    if (check.attached_flag && parse_bool(item, "attached") == true) return;
    std::string id = text(item, check.id);
    if (id.empty()) return;
    if (!check.detail_path.empty()) {
      std::string path(check.detail_path);
      path.replace(path.find("{}"), 2, net::percent_encode(id));
      if (non_empty_array(value_by_path(request_json(path), check.detail_servers))) return;
    }
    std::string label = text(item, check.name);
    std::string region = text(item, check.region);
    double size = size_in_gb(number(item, check.size), check.size_rule);
    std::string details =
        std::string(check.details) + (label.empty() ? id : label) + " (" + json::format_fixed(size, 0) + " GB)";
    out.push_back({std::move(id), std::string(member_->name), region.empty() ? "global" : std::move(region), "Volume",
                   std::move(details), size * check.price_per_gb, "DELETE"});
  });
  return out;
}

std::vector<WastedResource> TemplateScanner::scan_ips() const {
  const AddressCheck& check = member_->addresses;
  std::vector<WastedResource> out;
  for_each_item(check.listing, [&](const Value& item) {
    if (!text(item, check.attached).empty()) return;
    switch (check.extra) {
      case AddressCheck::Extra::instance_member:
        if (value_by_path(item, "instance")) return;
        break;
      case AddressCheck::Extra::assignments_array:
        if (non_empty_array(value_by_path(item, "assignments"))) return;
        break;
      case AddressCheck::Extra::assigned_object: {
        const Value* to = value_by_path(item, "assigned_to");
        if (to && to->is_object() && !str_field(*to, {"id"}).empty()) return;
        break;
      }
      case AddressCheck::Extra::in_use_flag: {
        // "inUse" decides whenever it reads as a flag; "assigned" only stands in for it.
        auto in_use = parse_bool(item, "inUse");
        if (!in_use) in_use = parse_bool(item, "assigned");
        if (in_use == true) return;
        break;
      }
      default:
        break;
    }
    std::string address = check.address_text_only ? text_field_path(item, check.address) : text(item, check.address);
    if (address.empty()) return;
    if (check.extra == AddressCheck::Extra::public_access) {
      std::string access = str_field(item, {"access"});
      if (!access.empty() && text::to_lower_unicode(access) != "public") return;
    }
    std::string region = text(item, check.region);
    out.push_back({std::move(address), std::string(member_->name), region.empty() ? "global" : std::move(region),
                   std::string(check.resource_type), std::string(check.details), check.monthly_cost, "DELETE"});
  });
  return out;
}

std::vector<WastedResource> TemplateScanner::scan_snapshots() const {
  const SnapshotCheck& check = member_->snapshots;
  std::vector<WastedResource> out;
  for_each_item(check.listing, [&](const Value& item) {
    if (check.kind != SnapshotCheck::Kind::any) {
      std::string kind = text::to_lower_unicode(text(item, check.kind_names));
      bool marked = contains(kind, "snapshot") || contains(kind, "backup");
      if (check.kind == SnapshotCheck::Kind::snapshot_image && !kind.empty() && !marked) return;
      if (check.kind == SnapshotCheck::Kind::backup_storage && !marked && !value_by_path(item, "backup_of")) return;
    }
    std::string id = text(item, check.id);
    if (id.empty()) return;
    auto created = net::parse_time_with_offset(text(item, check.created));
    if (!created || !older_than_30_days(*created)) return;
    std::string label = text(item, check.name);
    std::string region = text(item, check.region);
    double size = size_in_gb(number(item, check.size), check.size_rule);
    std::string details = std::string(check.details) + (label.empty() ? id : label) + " (" +
                          json::format_fixed(size, check.decimals) + " GB)";
    out.push_back({std::move(id), std::string(member_->name), region.empty() ? "global" : std::move(region), "Snapshot",
                   std::move(details), size * check.price_per_gb, "DELETE"});
  });
  return out;
}

std::vector<WastedResource> TemplateScanner::scan() const {
  return run_all_checks<TemplateScanner>(*this, {&TemplateScanner::scan_instances, &TemplateScanner::scan_volumes,
                                                 &TemplateScanner::scan_ips, &TemplateScanner::scan_snapshots});
}

void TemplateScanner::check_auth() const {
  const auto& probes = member_->auth_probe_paths;
  switch (member_->scoping) {
    case Scoping::none:
      request_any_json({probes.begin(), probes.end()});
      return;
    case Scoping::project_prefix:
      request_any_json(openstack::scoped_paths(credentials_.project_id, probes));
      return;
    case Scoping::per_project:
      // A configured project proves the token with its own listing; otherwise the token must
      // see at least one project.
      if (credentials_.project_id.empty()) {
        equinix::list_project_ids(*this);
      } else {
        request_any_json(equinix::project_paths(credentials_.project_id, probes));
      }
      return;
    case Scoping::project_region:
      request_any_json(project_region_paths(probes));
      return;
  }
}

}  // namespace veydrin::rest_template
