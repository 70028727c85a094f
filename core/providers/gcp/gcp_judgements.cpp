#include "core/providers/gcp/gcp_judgements.h"

#include <algorithm>
#include <charconv>

#include "core/json/number_format.h"
#include "core/net/timestamp.h"
#include "core/providers/gcp/gcp_aggregated.h"
#include "core/providers/gcp/resource_use.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::gcp {
namespace {

WastedResource judged_finding(std::string id, std::string region, const char* type, std::string details, double cost,
                              const char* action = "DELETE") {
  return {std::move(id), "GCP", std::move(region), type, std::move(details), cost, action};
}

std::string name_of(const json::Value& resource) {
  const json::Value* name = json::member(resource, "name");
  return name && name->is_string() ? name->get<std::string>() : std::string();
}

// The shortest decimal form without exponent: 100 for 100.0, 37.5 for 37.5.
std::string plain_decimal(double value) {
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(buffer, end) : json::format_number(value);
}

std::string look_back_text() { return "within the last " + std::to_string(kLookBackSeconds / 86'400) + " days"; }

// The name of a snapshot of `project` that a reference names: a full or partial URL
// (".../projects/{project}/global/snapshots/{name}", "global/snapshots/{name}"); empty for one of
// another project or not a snapshot.
std::string snapshot_named(std::string_view reference, std::string_view project) {
  constexpr std::string_view kPath = "global/snapshots/";
  const auto at = reference.rfind(kPath);
  if (at == std::string_view::npos) return {};
  const std::string_view head = reference.substr(0, at);
  if (const auto projects = head.rfind("projects/"); projects != std::string_view::npos) {
    std::string_view owner = head.substr(projects + 9);
    if (!owner.empty() && owner.back() == '/') owner.remove_suffix(1);
    if (owner != project) return {};
  } else if (!head.empty()) {
    return {};
  }
  return std::string(reference.substr(at + kPath.size()));
}

// The project's images (images.list `sourceSnapshot`) and instance templates, global and regional
// (instanceTemplates.aggregatedList: properties.disks[].initializeParams.sourceSnapshot), by the
// name of the snapshot each was built from. A template's disks are made from the snapshot each
// time the template launches an instance.
std::map<std::string, std::string> list_snapshot_users(const GcpScanner& scanner, std::vector<Unjudged>& unreachable) {
  std::map<std::string, std::string> users;
  const auto add = [&](const json::Value* reference, const std::string& user) {
    if (!reference || !reference->is_string()) return;
    if (auto name = snapshot_named(reference->get_ref<const std::string&>(), scanner.key().project_id); !name.empty())
      users.emplace(std::move(name), user);
  };
  const std::string token = scanner.get_token();
  scanner.for_each_page(token, scanner.compute_url("/global/images"), [&](const std::string& body) {
    json::Value page = json::parse(body);
    if (const json::Value* items = json::member(page, "items"); items && items->is_array())
      for (const auto& image : *items) add(json::member(image, "sourceSnapshot"), "image " + name_of(image));
    return page_token(page);
  });
  unreachable = for_each_aggregated(
      scanner, "/aggregated/instanceTemplates", "instanceTemplates", [&](const std::string&, const json::Value& t) {
        const json::Value* properties = json::member(t, "properties");
        const json::Value* disks = properties ? json::member(*properties, "disks") : nullptr;
        if (!disks || !disks->is_array()) return;
        for (const auto& disk : *disks)
          if (const json::Value* init = json::member(disk, "initializeParams"))
            add(json::member(*init, "sourceSnapshot"), "instance template " + name_of(t));
      });
  return users;
}

}  // namespace

std::optional<std::string> GcpJudge::built_from_snapshot(const std::string& name) {
  if (!snapshot_users_ && snapshot_users_failure_.empty()) {
    try {
      std::vector<Unjudged> unreachable;
      auto users = list_snapshot_users(scanner, unreachable);
      // A region whose templates could not be listed may hold one built from any snapshot.
      if (unreachable.empty())
        snapshot_users_ = std::move(users);
      else
        snapshot_users_failure_ = unreachable.front().request + ": " + unreachable.front().reason;
    } catch (const std::exception& e) {
      snapshot_users_failure_ = e.what();
    }
  }
  if (!snapshot_users_) {
    add_unjudged(unjudged, name, "images", snapshot_users_failure_);
    return std::nullopt;
  }
  const auto found = snapshot_users_->find(name);
  return found == snapshot_users_->end() ? std::string() : found->second;
}

std::optional<bool> GcpJudge::within_look_back(const std::string& name, std::string_view what,
                                               const json::Value* time) {
  const bool text = time && time->is_string();
  const auto instant = text ? net::parse_rfc3339(time->get_ref<const std::string&>()) : std::nullopt;
  if (!instant) {
    add_unjudged(unjudged, name, what, text ? "not a date and time" : "not given");
    return std::nullopt;
  }
  return *instant > scanner.now() - kLookBackSeconds;
}

bool has_kubernetes_label(const json::Value* labels, bool ignore_case) {
  if (!labels || !labels->is_object() || labels->empty()) return false;
  for (const auto& [key, value] : labels->items()) {
    std::string k = ignore_case ? text::to_lower_ascii(key) : key;
    if (k.find("k8s") != std::string::npos || k.find("kubernetes") != std::string::npos ||
        k.find("gke") != std::string::npos)
      return true;
  }
  return false;
}

Judgement judge_disk(GcpJudge& judge, const std::string& scope, const json::Value& disk, DiskRule rule) {
  const bool leftover = rule == DiskRule::kubernetes_leftover;
  if (leftover && !has_kubernetes_label(json::member(disk, "labels"), false))
    return Judgement::keep("not labelled as a Kubernetes volume");
  if (Kept kept = disk_kept(disk)) return Judgement::keep(std::move(*kept));
  const auto volume = persistent_volume_of(disk);
  if (volume && !leftover) return Judgement::keep("backs Kubernetes PersistentVolume " + *volume);
  // Detached (or created, when never detached) within the look-back: its instance may come back.
  const std::string name = name_of(disk);
  const json::Value* detached = json::member(disk, "lastDetachTimestamp");
  const bool was_attached = detached && detached->is_string();
  auto recent = judge.within_look_back(name, was_attached ? "lastDetachTimestamp" : "creationTimestamp",
                                       was_attached ? detached : json::member(disk, "creationTimestamp"));
  if (!recent) return Judgement::keep("could not be checked: when it was detached is unknown");
  if (*recent) return Judgement::keep((was_attached ? "detached " : "created ") + look_back_text());
  const std::string region = remove_all(scope, "zones/");
  if (!leftover)
    return Judgement::find(judged_finding(name, region, "Persistent Disk", "Orphaned Disk: " + name, 10.0));
  double size = 0.0;
  if (const json::Value* text = json::member(disk, "sizeGb"); text && text->is_string())
    size = text::parse_double(text->get<std::string>()).value_or(0.0);
  WastedResource found = judged_finding(
      name, region, "K8s Orphan PV (GKE)",
      "Unattached Kubernetes-labeled persistent disk (" + plain_decimal(size) + " GB). Review stale PVC/PV cleanup.",
      std::max(size * 0.08, 1.0));
  if (!volume) return Judgement::find(std::move(found));
  found.action_type = "REVIEW";
  return {std::move(found), "backs Kubernetes PersistentVolume " + *volume + ", which may still be bound"};
}

Judgement judge_address(GcpJudge& judge, const std::string& scope, const json::Value& address,
                        bool kubernetes_leftover) {
  if (kubernetes_leftover && !has_kubernetes_label(json::member(address, "labels"), true))
    return Judgement::keep("not labelled as a Kubernetes address");
  if (Kept kept = address_kept(address)) return Judgement::keep(std::move(*kept));
  const std::string name = name_of(address);
  auto recent = judge.within_look_back(name, "creationTimestamp", json::member(address, "creationTimestamp"));
  if (!recent) return Judgement::keep("could not be checked: when it was reserved is unknown");
  if (*recent) return Judgement::keep("reserved " + look_back_text());
  const std::string region = remove_all(scope, "regions/");
  if (kubernetes_leftover)
    return Judgement::find(judged_finding(name, region, "K8s Orphan IP (GKE)",
                                          "Reserved external IP with Kubernetes/GKE labels and no attachment.", 2.5));
  return Judgement::find(judged_finding(name, region, "External IP", "Unused IP", 2.5));
}

Judgement judge_snapshot(GcpJudge& judge, const json::Value& snapshot) {
  constexpr std::int64_t kMaxAgeSeconds = 30 * 86'400;
  if (Kept kept = snapshot_kept(snapshot)) return Judgement::keep(std::move(*kept));
  const json::Value* created = json::member(snapshot, "creationTimestamp");
  if (!created || !created->is_string()) return Judgement::keep("its creation time is not given");
  auto instant = net::parse_rfc3339(created->get<std::string>());
  if (!instant || !(*instant < judge.scanner.now() - kMaxAgeSeconds)) return Judgement::keep("not older than 30 days");
  std::string region = "global";
  const json::Value* locations = json::member(snapshot, "storageLocations");
  if (locations && locations->is_array() && !locations->empty() && locations->front().is_string())
    region = locations->front().get<std::string>();
  const std::string name = name_of(snapshot);
  WastedResource found = judged_finding(name, std::move(region), "Snapshot", "Old Snapshot: " + name, 3.0);
  const auto user = judge.built_from_snapshot(name);
  if (!user) return Judgement::keep("could not be checked: the images and templates did not read");
  if (user->empty()) return Judgement::find(std::move(found));
  // An image keeps its own copy, but a template creates its disks from the snapshot at every
  // launch; either way the snapshot is a source someone builds from: for review.
  found.action_type = "REVIEW";
  return {std::move(found), "the " + *user + " is built from it"};
}

}  // namespace veydrin::gcp
