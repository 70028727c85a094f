#pragma once
// The judgement of one Google Cloud resource, shared by each check's scan and by the cleanup
// that reads the resource again before it deletes it: the resource's own members
// (resource_use.h) and when it came into its state.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/providers/gcp/gcp_scanner.h"
#include "core/providers/judgement.h"

namespace veydrin::gcp {

// A resource that came into its state within this look-back (created, detached) is left alone.
inline constexpr std::int64_t kLookBackSeconds = 7 * 86'400;

struct GcpJudge {
  GcpJudge(const GcpScanner& scanner, std::vector<Unjudged>& unjudged) : scanner(scanner), unjudged(unjudged) {}

  const GcpScanner& scanner;
  std::vector<Unjudged>& unjudged;

  // Whether an RFC 3339 member lies within the look-back; nullopt (and a record "{name} {what}:
  // ...") when it is absent or does not parse.
  std::optional<bool> within_look_back(const std::string& name, std::string_view what, const json::Value* time);
  // The image or instance template built from the snapshot of this name, empty when none is;
  // nullopt (and a record "{name} images") when they cannot be read. Listed once, when first
  // needed.
  std::optional<std::string> built_from_snapshot(const std::string& name);

 private:
  // The project's images and instance templates by the snapshot each names; the failure text
  // when they did not read.
  std::optional<std::map<std::string, std::string>> snapshot_users_;
  std::string snapshot_users_failure_;
};

// The two rules over persistent disks: any unattached disk, and the leftovers of Kubernetes (by
// label), which alone report a disk made for a PersistentVolume, as REVIEW: a StatefulSet scaled
// to zero detaches its disks while their volumes stay bound.
enum class DiskRule { plain, kubernetes_leftover };

// `scope` is the aggregated list's key: "zones/{zone}" or "regions/{region}".
Judgement judge_disk(GcpJudge& judge, const std::string& scope, const json::Value& disk, DiskRule rule);
// `scope`: "regions/{region}" or "global".
Judgement judge_address(GcpJudge& judge, const std::string& scope, const json::Value& address,
                        bool kubernetes_leftover);
Judgement judge_snapshot(GcpJudge& judge, const json::Value& snapshot);

// Whether a label key names Kubernetes ("k8s", "kubernetes" or "gke"), in its letter case or any.
bool has_kubernetes_label(const json::Value* labels, bool ignore_case);

}  // namespace veydrin::gcp
