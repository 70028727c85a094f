#include "core/providers/azure/azure_judgements.h"

#include <stdexcept>

#include "core/json/number_format.h"
#include "core/net/timestamp.h"
#include "core/providers/azure/azure_lists.h"
#include "core/providers/azure/resource_use.h"
#include "core/text/utf8.h"

namespace veydrin::azure {
namespace {

constexpr std::string_view kLockPath = "/providers/Microsoft.Authorization/locks/";

WastedResource judged_finding(std::string id, std::string region, const char* type, std::string details, double cost,
                              const char* action = "DELETE") {
  return {std::move(id), "Azure", std::move(region), type, std::move(details), cost, action};
}

// The advice for a resource whose deletion saves nothing until something else is given up.
Judgement review(WastedResource found, std::string why) {
  found.action_type = "REVIEW";
  return {std::move(found), std::move(why)};
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string look_back_text() { return "within the last " + std::to_string(kLookBackSeconds / 86'400) + " days"; }

}  // namespace

AzureJudge::AzureJudge(const AzureScanner& scanner, std::vector<Unjudged>& unjudged)
    : scanner(scanner), token(scanner.get_token()), unjudged(unjudged) {}

Judgement AzureJudge::protect(Judgement judgement, const std::string& name, const std::string& id) {
  if (!judgement.finding || judgement.finding->action_type != "DELETE") return judgement;
  if (!locks_ && locks_failure_.empty()) {
    try {
      locks_ = list_collection<AzureLock>(scanner, token, "/providers/Microsoft.Authorization/locks", "2016-09-01");
    } catch (const std::exception& e) {
      locks_failure_ = e.what();
    }
  }
  if (!locks_) {
    add_unjudged(unjudged, name, "locks", locks_failure_);
    return Judgement::keep("could not be checked: the management locks did not read");
  }
  const std::string resource = text::to_lower_ascii(id);
  for (const auto& lock : *locks_) {
    const std::string lock_id = text::to_lower_ascii(lock.id);
    const auto at = lock_id.find(text::to_lower_ascii(kLockPath));
    if (at == std::string::npos) continue;
    const std::string_view scope = std::string_view(lock_id).substr(0, at);
    if (resource.starts_with(scope) && (resource.size() == scope.size() || resource[scope.size()] == '/'))
      return review(std::move(*judgement.finding),
                    "protected: lock '" + lock.name + "' (" + lock.properties.level + ") refuses its deletion");
  }
  return judgement;
}

namespace {

// Every snapshot the subscription's images are built from, by lower-case id, with the image.
std::map<std::string, std::string> list_image_sources(const AzureScanner& scanner, const std::string& token) {
  std::map<std::string, std::string> sources;
  const auto add = [&](const std::optional<AzureSubResource>& source, const std::string& image) {
    if (source && source->id && !source->id->empty()) sources.emplace(text::to_lower_ascii(*source->id), image);
  };
  for (const auto& image :
       list_collection<AzureImage>(scanner, token, "/providers/Microsoft.Compute/images", "2023-03-01")) {
    if (!image.properties || !image.properties->storageProfile) continue;
    const auto& storage = *image.properties->storageProfile;
    if (storage.osDisk) add(storage.osDisk->snapshot, image.id);
    for (const auto& disk : storage.dataDisks.value_or(std::vector<AzureImageDisk>{})) add(disk.snapshot, image.id);
  }
  constexpr std::string_view kGalleryApiVersion = "2023-07-03";
  const std::string query = "?api-version=" + std::string(kGalleryApiVersion);
  for (const auto& gallery : list_collection<AzureGalleryItem>(scanner, token, "/providers/Microsoft.Compute/galleries",
                                                               kGalleryApiVersion)) {
    for (const auto& definition :
         list_all<AzureGalleryItem>(scanner, token, checked_arm_id(gallery.id) + "/images" + query)) {
      for (const auto& version :
           list_all<AzureGalleryImageVersion>(scanner, token, checked_arm_id(definition.id) + "/versions" + query)) {
        if (!version.properties || !version.properties->storageProfile) continue;
        const auto& storage = *version.properties->storageProfile;
        add(storage.source, version.id);
        if (storage.osDiskImage) add(storage.osDiskImage->source, version.id);
        for (const auto& disk : storage.dataDiskImages.value_or(std::vector<AzureGalleryDiskImage>{}))
          add(disk.source, version.id);
      }
    }
  }
  return sources;
}

}  // namespace

std::optional<std::string> AzureJudge::image_built_from(const std::string& name, const std::string& snapshot_id) {
  if (!image_sources_ && image_sources_failure_.empty()) {
    try {
      image_sources_ = list_image_sources(scanner, token);
    } catch (const std::exception& e) {
      image_sources_failure_ = e.what();
    }
  }
  if (!image_sources_) {
    add_unjudged(unjudged, name, "images", image_sources_failure_);
    return std::nullopt;
  }
  const auto found = image_sources_->find(text::to_lower_ascii(snapshot_id));
  return found == image_sources_->end() ? std::string() : found->second;
}

std::optional<bool> AzureJudge::within_look_back(const std::string& name, std::string_view what,
                                                 const std::optional<std::string>& time) {
  const auto instant = time ? net::parse_rfc3339(*time) : std::nullopt;
  if (!instant) {
    add_unjudged(unjudged, name, what, time ? "not a date and time" : "not given");
    return std::nullopt;
  }
  return *instant > scanner.now() - kLookBackSeconds;
}

bool named_like_kubernetes_disk(const std::string& name) {
  const std::string lower = text::to_lower_unicode(name);
  return contains(lower, "kubernetes") || contains(lower, "aks-") || contains(lower, "pvc");
}

bool named_like_kubernetes_address(const std::string& name, const std::string& id) {
  const std::string lower_name = text::to_lower_ascii(name);
  const std::string lower_id = text::to_lower_ascii(id);
  return contains(lower_name, "kubernetes") || contains(lower_name, "aks-") ||
         contains(lower_id, "microsoft.containerservice") || contains(lower_id, "/managedclusters/");
}

Judgement judge_disk(AzureJudge& judge, const AzureDisk& disk, DiskRule rule) {
  const bool leftover = rule == DiskRule::kubernetes_leftover;
  if (leftover && !named_like_kubernetes_disk(disk.name)) return Judgement::keep("not named as a Kubernetes volume");
  if (!disk.properties.diskState) {
    add_unjudged(judge.unjudged, disk.name, "diskState", "not given");
    return Judgement::keep("could not be checked: its disk state is not given");
  }
  if (Kept kept = disk_kept(disk)) return Judgement::keep(std::move(*kept));
  const auto volume = persistent_volume_of(disk);
  if (volume && !leftover) return Judgement::keep("backs Kubernetes PersistentVolume " + *volume);
  // Detached (or created, when it never changed hands) within the look-back: its VM may come back.
  const auto& p = disk.properties;
  const bool owned = p.LastOwnershipUpdateTime.has_value();
  auto recent = judge.within_look_back(disk.name, owned ? "LastOwnershipUpdateTime" : "timeCreated",
                                       owned ? p.LastOwnershipUpdateTime : p.timeCreated);
  if (!recent) return Judgement::keep("could not be checked: when it was detached is unknown");
  if (*recent) return Judgement::keep((owned ? "detached " : "created ") + look_back_text());
  const std::int32_t size = p.diskSizeGB.value_or(0);
  if (!leftover)
    return judge.protect(
        Judgement::find(judged_finding(disk.name, disk.location, "Managed Disk",
                                       "Unattached " + std::to_string(size) + "GB", static_cast<double>(size) * 0.15)),
        disk.name, disk.id);
  WastedResource found = judged_finding(
      disk.name, disk.location, "K8s Orphan PV (AKS)",
      "Unattached AKS/Kubernetes-like managed disk (" + std::to_string(size) + "GB). Review stale PV/PVC mappings.",
      static_cast<double>(size) * 0.15);
  if (volume)
    return review(std::move(found), "backs Kubernetes PersistentVolume " + *volume + ", which may still be bound");
  return judge.protect(Judgement::find(std::move(found)), disk.name, disk.id);
}

Judgement judge_snapshot(AzureJudge& judge, const AzureSnapshot& snapshot) {
  constexpr std::int64_t kMaxAgeSeconds = 180 * 86'400;
  if (!AzureScanner::should_flag_snapshot(snapshot.properties.timeCreated.value_or(""),
                                          judge.scanner.now() - kMaxAgeSeconds))
    return Judgement::keep("not older than 180 days");
  if (Kept kept = snapshot_kept(snapshot.properties)) return Judgement::keep(std::move(*kept));
  const std::int32_t size = snapshot.properties.diskSizeGB.value_or(0);
  WastedResource found = judged_finding(snapshot.name, snapshot.location, "Snapshot",
                                        "Old Snapshot (>180 days). Size: " + std::to_string(size) + "GB",
                                        static_cast<double>(size) * 0.05);
  // An image built from it was copied from it, but it is the source the image's owner may build
  // from again: for review.
  const auto image = judge.image_built_from(snapshot.name, snapshot.id);
  if (!image) return Judgement::keep("could not be checked: the images built from snapshots did not read");
  if (!image->empty()) return review(std::move(found), "the image " + *image + " was built from it");
  return judge.protect(Judgement::find(std::move(found)), snapshot.name, snapshot.id);
}

Judgement judge_public_ip(AzureJudge& judge, const AzurePublicIp& ip) {
  if (Kept kept = public_ip_kept(ip.properties)) return Judgement::keep(std::move(*kept));
  return judge.protect(Judgement::find(judged_finding(ip.name, ip.location, "Public IP", "Unattached Public IP", 3.65)),
                       ip.name, ip.id);
}

Judgement judge_aks_public_ip(AzureJudge& judge, const AzurePublicIp& ip) {
  if (!named_like_kubernetes_address(ip.name, ip.id)) return Judgement::keep("not named as a Kubernetes address");
  if (ip.properties.ipConfiguration) return Judgement::keep("in use: bound to an IP configuration");
  if (Kept kept = public_ip_kept(ip.properties)) return Judgement::keep(std::move(*kept));
  return judge.protect(
      Judgement::find(judged_finding(
          ip.name, ip.location, "K8s Orphan IP (AKS)",
          "Unattached AKS/Kubernetes-like Public IP. Review stale Service LoadBalancer lifecycle.", 3.65)),
      ip.name, ip.id);
}

Judgement judge_nic(AzureJudge& judge, const AzureNic& nic) {
  if (Kept kept = nic_kept(nic.properties)) return Judgement::keep(std::move(*kept));
  return judge.protect(
      Judgement::find(judged_finding(nic.id, nic.location, "Network Interface", "Orphaned NIC: " + nic.name, 0.5)),
      nic.name, nic.id);
}

Judgement judge_plan(AzureJudge& judge, const AzureAsp& plan) {
  if (Kept kept = plan_kept(plan)) return Judgement::keep(std::move(*kept));
  const std::string& tier = plan.sku.tier;
  const double cost = tier == "Basic" ? 54.75 : tier == "PremiumV2" ? 146.0 : 73.0;
  return judge.protect(Judgement::find(judged_finding(plan.name, plan.location, "App Service Plan",
                                                      "Empty Plan (0 Apps), Tier: " + plan.sku.name, cost)),
                       plan.name, plan.id);
}

Judgement judge_database(AzureJudge& judge, const AzureSqlDatabase& db) {
  if (db.name == "master") return Judgement::keep("the server's own database");
  if (Kept kept = database_kept(db)) return Judgement::keep(std::move(*kept));
  if (db.properties && db.properties->creationDate) {
    auto recent = judge.within_look_back(db.name, "creationDate", db.properties->creationDate);
    if (!recent) return Judgement::keep("could not be checked: its creation date does not read");
    if (*recent) return Judgement::keep("created " + look_back_text());
  }
  // vCore databases publish no DTU metric: Azure refuses the request, and such a database is
  // left unjudged while the others are.
  auto load = judge.scanner.read_metric_max(db.name, db.id, "dtu_consumption_percent", judge.unjudged);
  if (load && !(*load > 0.0)) load = judge.scanner.read_metric_max(db.name, db.id, "cpu_percent", judge.unjudged);
  if (!load) return Judgement::keep("could not be checked: its load did not read");
  if (!(*load < judge.scanner.cpu_idle_threshold()))
    return Judgement::keep("in use: load up to " + json::format_fixed(*load, 1) + "%");
  // Successful connections are counted (Total) only in hours that had one: an hour without a
  // point had none.
  double connections = 0.0;
  try {
    connections = judge.scanner.get_metric_max(db.id, "connection_successful", MetricAggregation::total).value_or(0.0);
  } catch (const std::exception& e) {
    add_unjudged(judge.unjudged, db.name, "connection_successful", e.what());
    return Judgement::keep("could not be checked: its connections did not read");
  }
  if (connections > 0.0) return Judgement::keep("in use: clients connected in the last 7 days");
  // A database that replicates to a secondary (or from a primary) is named by its links.
  std::vector<AzureReplicationLink> links;
  try {
    links = list_all<AzureReplicationLink>(judge.scanner, judge.token,
                                           checked_arm_id(db.id) + "/replicationLinks?api-version=2021-11-01");
  } catch (const std::exception& e) {
    add_unjudged(judge.unjudged, db.name, "replicationLinks", e.what());
    return Judgement::keep("could not be checked: its replication links did not read");
  }
  if (!links.empty()) return Judgement::keep("in use: replicates with " + std::string(last_segment(links.front().id)));
  return judge.protect(
      Judgement::find(judged_finding(db.name, db.location, "SQL Database",
                                     "Idle DB (Max Load " + json::format_fixed(*load, 1) + "%)", 14.72)),
      db.name, db.id);
}

Judgement judge_vm(AzureJudge& judge, const AzureVm& vm) {
  if (Kept kept = vm_kept(vm.properties)) return Judgement::keep(std::move(*kept));
  std::optional<std::string> power;
  if (vm.properties.instanceView)
    for (const auto& status : vm.properties.instanceView->statuses)
      if (status.code.starts_with("PowerState/")) power = status.code.substr(11);
  if (!power) {
    add_unjudged(judge.unjudged, vm.name, "instanceView", "no power state");
    return Judgement::keep("could not be checked: no power state");
  }
  if (*power != "running") return Judgement::keep("not running: " + *power);
  if (vm.properties.timeCreated) {
    auto recent = judge.within_look_back(vm.name, "timeCreated", vm.properties.timeCreated);
    if (!recent) return Judgement::keep("could not be checked: its creation time does not read");
    if (*recent) return Judgement::keep("created " + look_back_text());
  }
  const auto cpu = judge.scanner.read_metric_max(vm.name, vm.id, "Percentage CPU", judge.unjudged);
  if (!cpu) return Judgement::keep("could not be checked: its CPU did not read");
  const double max = *cpu;
  if (max < judge.scanner.cpu_idle_threshold()) {
    // Idle takes quiet network too: the hourly totals of both directions stay under the limit.
    const auto in =
        judge.scanner.read_metric_max(vm.name, vm.id, "Network In Total", judge.unjudged, MetricAggregation::total);
    const auto out =
        judge.scanner.read_metric_max(vm.name, vm.id, "Network Out Total", judge.unjudged, MetricAggregation::total);
    if (!in || !out) return Judgement::keep("could not be checked: its network traffic did not read");
    const double limit = judge.scanner.network_idle_bytes();
    if (*in < limit && *out < limit) {
      WastedResource found = judged_finding(vm.name, vm.location, "Virtual Machine",
                                            "Idle CPU (Max " + json::format_fixed(max, 1) + "%)", 70.0);
      const auto& p = vm.properties;
      const bool dedicated = (p.host && !p.host->is_null()) || (p.hostGroup && !p.hostGroup->is_null());
      if (dedicated) return review(std::move(found), "billed through its dedicated host, which stays");
      if (p.capacityReservation && p.capacityReservation->is_object() && !p.capacityReservation->empty())
        return review(std::move(found), "billed through its capacity reservation, which stays");
      return judge.protect(Judgement::find(std::move(found)), vm.name, vm.id);
    }
  }
  if (max < 20.0)
    return Judgement::find(judged_finding(vm.name, vm.location, "Virtual Machine",
                                          "Low CPU (Max " + json::format_fixed(max, 1) + "%). Suggest Downgrade.", 35.0,
                                          "RIGHTSIZE"));
  return Judgement::keep("in use: CPU up to " + json::format_fixed(max, 1) + "%");
}

Judgement judge_storage_account(AzureJudge& judge, const AzureStorageAccount& account) {
  const std::string& id = checked_arm_id(account.id);
  if (Kept kept = storage_account_kept(account.properties)) return Judgement::keep(std::move(*kept));
  if (account.properties && account.properties->creationTime) {
    auto recent = judge.within_look_back(account.name, "creationTime", account.properties->creationTime);
    if (!recent) return Judgement::keep("could not be checked: its creation time does not read");
    if (*recent) return Judgement::keep("created " + look_back_text());
  }
  // Capacity is published as an hourly Average only, refreshed about daily. A capacity that
  // cannot be read, or has no value yet, is unknown: it never makes an account look empty.
  auto used_bytes =
      judge.scanner.read_metric_max(account.name, id, "UsedCapacity", judge.unjudged, MetricAggregation::average);
  if (!used_bytes) return Judgement::keep("could not be checked: its used capacity did not read");
  const double used_gb = *used_bytes / 1024 / 1024 / 1024;
  if (used_gb == 0.0) {
    // An account that stores nothing may still serve requests (queue messages taken as they
    // come, an empty share kept mounted). Transactions counts every request and is published
    // only for hours that had one: an hour without a point had none.
    double requests = 0.0;
    try {
      requests = judge.scanner.get_metric_max(id, "Transactions", MetricAggregation::total).value_or(0.0);
    } catch (const std::exception& e) {
      add_unjudged(judge.unjudged, account.name, "Transactions", e.what());
      return Judgement::keep("could not be checked: its requests did not read");
    }
    if (requests > 0.0) return Judgement::keep("in use: served requests in the last 7 days");
    return judge.protect(
        Judgement::find(judged_finding(account.name, account.location, "Storage Account",
                                       "Storage account appears empty (0 GB used). Review for deletion.", 0.0)),
        account.name, id);
  }
  // 404 means no management policy; any other refusal leaves the account unjudged.
  net::Response policy = judge.scanner.answer(judge.token, id + "/managementPolicies/default?api-version=2023-01-01");
  if (policy.status == 404)
    return Judgement::find(judged_finding(account.name, account.location, "Storage Account",
                                          "No lifecycle policy configured for non-empty storage account (" +
                                              json::format_fixed(used_gb, 1) +
                                              " GB estimated). Suggest auto-tiering to Cool/Archive.",
                                          used_gb * 0.01, "ARCHIVE"));
  if (!policy.ok()) {
    add_unjudged(judge.unjudged, account.name, "managementPolicies",
                 net::service_error("Azure", "managementPolicies", policy.status, policy.body).what());
    return Judgement::keep("could not be checked: its management policy did not read");
  }
  return Judgement::keep("holds data under a lifecycle policy");
}

}  // namespace veydrin::azure
