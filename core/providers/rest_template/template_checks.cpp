// The four checks of the template and its connection test, read off the member's row: each item
// of a listing is examined on its own and skipped at the first probe that shows it in use or on
// its way; one that gives no id is passed over, one that gives no state it needs is unjudged.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/json/number_format.h"
#include "core/net/url.h"
#include "core/providers/equinix/equinix_projects.h"
#include "core/providers/openstack/scoped_paths.h"
#include "core/providers/rest_template/template_check_tables.h"
#include "core/providers/rest_template/template_scanner.h"
#include "core/text/utf8.h"

namespace veydrin::rest_template {
namespace {

using json::member;
using json::Value;

constexpr double kBytesPerGib = 1'073'741'824.0;

bool contains_any(std::string_view text, const Names& words) {
  for (auto word : words)
    if (text.find(word) != std::string_view::npos) return true;
  return false;
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool non_empty_array(const Value* v) { return v && v->is_array() && !v->empty(); }

// Whether a value shows something held: true, a non-empty text or list, an object, a number.
bool set(const Value* v) {
  if (!v || v->is_null()) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_string()) return !text::is_blank(v->get_ref<const std::string&>());
  if (v->is_array()) return !v->empty();
  return true;
}

bool any_set(const Value& item, const Names& paths) {
  return std::any_of(paths.begin(), paths.end(), [&](std::string_view p) { return set(value_by_path(item, p)); });
}

// An element of "attachments" that is an object naming no server is no attachment.
bool attachment_names_something(const Value& element) {
  if (!element.is_object()) return true;
  return set(member(element, "serverId")) || set(member(element, "server_id"));
}

bool attached_by_attachments(const Value& item) {
  const Value* list = value_by_path(item, "attachments");
  return list && list->is_array() && std::any_of(list->begin(), list->end(), attachment_names_something);
}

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

enum class Protection { none, set, unknown };

// What a resource's protection flag says; unknown when the reply gives no boolean there.
Protection protection(const Value& item, ProtectionFlag flag) {
  if (flag.empty()) return Protection::none;
  const Value* value = value_by_path(item, flag);
  if (!value || !value->is_boolean()) return Protection::unknown;
  return value->get<bool>() ? Protection::set : Protection::none;
}

// Whether a resource is left alone for its protection: it is protected, or it would be advised
// DELETE without knowing whether it is (noted unjudged). REVIEW advice needs no such proof.
bool protected_or_unproven(const Value& item, ProtectionFlag flag, bool review, const std::string& id,
                           std::vector<Unjudged>& unjudged) {
  switch (protection(item, flag)) {
    case Protection::none:
      return false;
    case Protection::set:
      return true;
    case Protection::unknown: {
      if (review) return false;
      const Value* value = value_by_path(item, flag);
      add_unjudged(unjudged, id, flag, value ? "not a boolean" : "not given");
      return true;
    }
  }
  return true;
}

// Every text (or whole number) at a dotted path, walking into each element of the arrays met
// on the way.
void collect_texts(const Value& value, std::string_view path, std::set<std::string>& out) {
  if (value.is_array()) {
    for (const auto& element : value) collect_texts(element, path, out);
    return;
  }
  auto dot = path.find('.');
  if (dot == std::string_view::npos) {
    if (std::string text = str_field_path(value, {path}); !text.empty()) out.insert(std::move(text));
  } else if (const Value* next = member(value, path.substr(0, dot))) {
    collect_texts(*next, path.substr(dot + 1), out);
  }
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

bool TemplateScanner::settled(const Settled& rule, const Value& item, const std::string& id,
                              std::vector<Unjudged>& unjudged) const {
  if (rule.state.empty()) return true;
  std::string state = text::to_lower_unicode(text(item, rule.state));
  if (state.empty()) {
    if (rule.required) add_unjudged(unjudged, id, rule.state.front(), "not given");
    return !rule.required;
  }
  return std::find(rule.values.begin(), rule.values.end(), state) != rule.values.end();
}

bool TemplateScanner::busy(const Value& item) const { return any_set(item, member_->busy); }

CheckResult TemplateScanner::judge_instances() const {
  const InstanceCheck& check = member_->instances;
  CheckResult out;
  for_each_item(check.listing, "instances", [&](const Value& item) {
    std::string id = text(item, check.id);
    if (id.empty() || busy(item) || any_set(item, check.kept_by)) return;
    std::string status = text::to_lower_unicode(text(item, check.status));
    if (status.empty()) {
      add_unjudged(out.unjudged, id, check.status.front(), "not given");
      return;
    }
    bool review =
        std::find(check.review_states.begin(), check.review_states.end(), status) != check.review_states.end();
    if (!review && !instance_stopped(check, status)) return;
    if (!check.contract.empty()) {
      std::string contract = text::to_lower_unicode(str_field_path(item, {check.contract}));
      if (contract.empty()) {
        add_unjudged(out.unjudged, id, check.contract, "not given");
        return;
      }
      if (std::find(check.termless.begin(), check.termless.end(), contract) == check.termless.end()) review = true;
    }
    if (!check.contract_state.empty()) {
      std::string state = text::to_lower_unicode(str_field_path(item, {check.contract_state}));
      if (state.empty()) {
        add_unjudged(out.unjudged, id, check.contract_state, "not given");
        return;
      }
      if (std::find(check.ending.begin(), check.ending.end(), state) != check.ending.end()) return;
    }
    if (protected_or_unproven(item, check.protected_by, review, id, out.unjudged)) return;
    std::string label = text(item, check.name);
    std::string region = text(item, check.region);
    std::string type = text(item, check.type);
    std::string details =
        std::string(check.details) + (label.empty() ? id : label) + " (" + (type.empty() ? "unknown" : type) + ")";
    out.found.push_back({std::move(id), std::string(member_->name), region.empty() ? "global" : std::move(region),
                         std::string(check.resource_type), std::move(details), check.monthly_cost,
                         review ? "REVIEW" : "DELETE"});
  });
  return out;
}

CheckResult TemplateScanner::judge_volumes() const {
  const VolumeCheck& check = member_->volumes;
  CheckResult out;
  std::set<std::string> held, backing;
  for (const auto& by : check.named_by) {
    auto& named = by.outcome == VolumeNamedBy::Outcome::held ? held : backing;
    for_each_item(by.listing, by.what, [&](const Value& item) {
      for (auto path : by.volume) collect_texts(item, path, named);
    });
  }
  for_each_item(check.listing, "volumes", [&](const Value& item) {
    std::string kind = text::to_lower_unicode(text(item, check.kind_names));
    if (check.kind == VolumeCheck::Kind::not_backup && (contains(kind, "backup") || contains(kind, "snapshot"))) return;
    if (!text(item, check.attached).empty()) return;
    if (check.attachments_array && attached_by_attachments(item)) return;
    if (check.attached_flag && parse_bool(item, "attached") == true) return;
    std::string id = text(item, check.id);
    if (id.empty() || busy(item) || any_set(item, check.kept_by) || held.contains(id)) return;
    if (!settled(check.settled, item, id, out.unjudged) || !settled(check.moving, item, id, out.unjudged)) return;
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
    const char* action = backing.contains(id) ? "REVIEW" : "DELETE";
    out.found.push_back({std::move(id), std::string(member_->name), region.empty() ? "global" : std::move(region),
                         "Volume", std::move(details), size * check.price_per_gb, action});
  });
  return out;
}

CheckResult TemplateScanner::judge_ips() const {
  const AddressCheck& check = member_->addresses;
  CheckResult out;
  for_each_item(check.listing, "public addresses", [&](const Value& item) {
    if (!text(item, check.attached).empty() || any_set(item, check.kept_by) || busy(item)) return;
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
    if (!settled(check.settled, item, address, out.unjudged)) return;
    std::string region = text(item, check.region);
    out.found.push_back({std::move(address), std::string(member_->name), region.empty() ? "global" : std::move(region),
                         std::string(check.resource_type), std::string(check.details), check.monthly_cost, "DELETE"});
  });
  return out;
}

std::optional<bool> TemplateScanner::kept_by_schedule(const SnapshotCheck::OriginSchedules& schedules,
                                                      const std::string& origin) const {
  auto details_of = [&](std::string_view path_template, const std::string& id) -> std::optional<Value> {
    std::string path(path_template), target;
    path.replace(path.find("{}"), 2, net::percent_encode(id));
    net::Response response = send(path, target);
    if (response.status == 404) return std::nullopt;
    return read_answer(target, response);
  };
  auto storage = details_of(schedules.storage_detail, origin);
  if (!storage) return false;
  if (set(value_by_path(*storage, schedules.rule))) return true;
  const Value* servers = value_by_path(*storage, schedules.servers);
  if (!servers || !servers->is_array()) return std::nullopt;
  for (const Value& server : *servers) {
    if (!server.is_string()) return std::nullopt;
    auto details = details_of(schedules.server_detail, server.get<std::string>());
    if (!details) continue;  // a server that is no more backs nothing up
    std::string plan = text::to_lower_unicode(str_field_path(*details, {schedules.plan}));
    if (plan.empty()) return std::nullopt;
    if (plan != "no") return true;
  }
  return false;
}

CheckResult TemplateScanner::judge_snapshots() const {
  const SnapshotCheck& check = member_->snapshots;
  CheckResult out;
  // The instances that exist, and the images they were built from; a failed listing fails the
  // check, since any image might be what one of them needs.
  std::set<std::string> instances, images_in_use;
  std::map<std::string, std::optional<bool>> origins_scheduled;
  if (!check.made_of.empty()) {
    for_each_item(member_->instances.listing, "instances", [&](const Value& item) {
      std::string id = text(item, member_->instances.id);
      if (!id.empty()) instances.insert(std::move(id));
      std::string image = text(item, check.built_from);
      if (!image.empty()) images_in_use.insert(std::move(image));
    });
  }
  for_each_item(check.listing, "snapshots", [&](const Value& item) {
    if (check.kind != SnapshotCheck::Kind::any) {
      std::string kind = text::to_lower_unicode(text(item, check.kind_names));
      bool marked = contains(kind, "snapshot") || contains(kind, "backup");
      if (check.kind == SnapshotCheck::Kind::snapshot_image && !kind.empty() && !marked) return;
      if (check.kind == SnapshotCheck::Kind::backup_storage && !marked && !value_by_path(item, "backup_of")) return;
    }
    std::string id = text(item, check.id);
    if (id.empty() || busy(item) || images_in_use.contains(id)) return;
    if (!settled(check.settled, item, id, out.unjudged)) return;
    // A snapshot that cannot be dated is no proof of an old one.
    std::string when = text(item, check.created);
    if (when.empty()) {
      add_unjudged(out.unjudged, id, check.created.front(), "not given");
      return;
    }
    auto created = net::parse_time_with_offset(when);
    if (!created) {
      add_unjudged(out.unjudged, id, check.created.front(), "not a date and time");
      return;
    }
    if (!older_than_30_days(*created)) return;
    bool instance_exists = std::any_of(check.made_of.begin(), check.made_of.end(), [&](std::string_view path) {
      std::string of = text(item, {path});
      return !of.empty() && instances.contains(of);
    });
    bool review = instance_exists;
    if (!check.visibility.empty()) {
      std::string visibility = text::to_lower_unicode(str_field_path(item, {check.visibility}));
      if (!visibility.empty() &&
          std::find(check.own_visibility.begin(), check.own_visibility.end(), visibility) == check.own_visibility.end())
        review = true;
    }
    if (check.schedules) {
      // Many backups share one origin: its schedules are read once.
      std::optional<bool> scheduled = false;
      std::string origin = str_field_path(item, {check.schedules->origin});
      if (!origin.empty()) {
        auto known = origins_scheduled.find(origin);
        if (known == origins_scheduled.end())
          known = origins_scheduled.emplace(origin, kept_by_schedule(*check.schedules, origin)).first;
        scheduled = known->second;
      }
      if (!scheduled) {
        add_unjudged(out.unjudged, id, check.schedules->origin,
                     "the details of it or of its servers leave out the schedules");
        return;
      }
      if (*scheduled) review = true;
    }
    if (protected_or_unproven(item, check.protected_by, review, id, out.unjudged)) return;
    std::string label = text(item, check.name);
    std::string region = text(item, check.region);
    double size = size_in_gb(number(item, check.size), check.size_rule);
    std::string details = std::string(check.details) + (label.empty() ? id : label) + " (" +
                          json::format_fixed(size, check.decimals) + " GB)";
    out.found.push_back({std::move(id), std::string(member_->name), region.empty() ? "global" : std::move(region),
                         "Snapshot", std::move(details), size * check.price_per_gb, review ? "REVIEW" : "DELETE"});
  });
  return out;
}

std::vector<WastedResource> TemplateScanner::scan() const {
  return run_whole_scan(*this, template_checks_of(member_->key));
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
