#pragma once
// The judgement of one Azure resource, shared by each check's scan and by the cleanup that reads
// the resource again before it deletes it: the resource's own members (resource_use.h), the
// times it came into its state, the metrics of the look-back, what names it (replication links),
// and the subscription's management locks.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/azure/azure_records.h"
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/judgement.h"

namespace veydrin::azure {

// What judging reads beyond a resource's own members, for one check or one cleanup.
class AzureJudge {
 public:
  AzureJudge(const AzureScanner& scanner, std::vector<Unjudged>& unjudged);

  const AzureScanner& scanner;
  const std::string token;
  std::vector<Unjudged>& unjudged;

  // DELETE advice stays only for a resource no management lock protects (CanNotDelete and
  // ReadOnly refuse a delete; a lock holds for everything under its scope): a locked resource
  // gets REVIEW. The subscription's locks are listed once, when first needed; a list that cannot
  // be read leaves the resource unjudged.
  Judgement protect(Judgement judgement, const std::string& name, const std::string& id);
  // The image (a Compute image or a gallery image version) built from a snapshot, empty when
  // none is; nullopt (and a record) when the images cannot be read. The subscription's images
  // are listed once, when first needed.
  std::optional<std::string> image_built_from(const std::string& name, const std::string& snapshot_id);
  // Whether an RFC 3339 time lies within the look-back; nullopt (and a record "{name} {what}:
  // ...") when it is absent or does not parse.
  std::optional<bool> within_look_back(const std::string& name, std::string_view what,
                                       const std::optional<std::string>& time);

 private:
  std::optional<std::vector<AzureLock>> locks_;
  std::string locks_failure_;
  std::optional<std::map<std::string, std::string>> image_sources_;  // lower-case snapshot id: image id
  std::string image_sources_failure_;
};

// The two rules over managed disks: any unattached disk, and the leftovers of Kubernetes
// (by name), which alone report a disk made for a PersistentVolume, as REVIEW: a StatefulSet
// scaled to zero detaches its disks while their volumes stay bound.
enum class DiskRule { plain, kubernetes_leftover };

Judgement judge_disk(AzureJudge& judge, const AzureDisk& disk, DiskRule rule);
Judgement judge_snapshot(AzureJudge& judge, const AzureSnapshot& snapshot);
Judgement judge_public_ip(AzureJudge& judge, const AzurePublicIp& ip);
// The Kubernetes leftover rule over public IPs: by name or id, and any ipConfiguration (null
// included) counts as attached.
Judgement judge_aks_public_ip(AzureJudge& judge, const AzurePublicIp& ip);
Judgement judge_nic(AzureJudge& judge, const AzureNic& nic);
Judgement judge_plan(AzureJudge& judge, const AzureAsp& plan);
Judgement judge_database(AzureJudge& judge, const AzureSqlDatabase& database);
// `vm` carries its instance view; one without a power state is unjudged.
Judgement judge_vm(AzureJudge& judge, const AzureVm& vm);
Judgement judge_storage_account(AzureJudge& judge, const AzureStorageAccount& account);

// Whether a name or id reads as a Kubernetes leftover: "kubernetes", "aks-" or "pvc" in a disk's
// name; "kubernetes" or "aks-" in an address's name, or an id under a managed cluster.
bool named_like_kubernetes_disk(const std::string& name);
bool named_like_kubernetes_address(const std::string& name, const std::string& id);

}  // namespace veydrin::azure
