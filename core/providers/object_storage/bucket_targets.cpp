#include "core/providers/object_storage/bucket_targets.h"

#include <algorithm>

namespace veydrin::object_storage {

void AccountTargets::note(const std::string& bucket, const NamedTargets& targets) {
  if (!targets.read()) {
    unread_.push_back({bucket, targets.listing, targets.reason});
    return;
  }
  // A bucket that logs into itself names no other.
  for (const auto& target : targets.buckets)
    if (target != bucket) named_by_.emplace(target, bucket);
}

bool AccountTargets::named(const std::string& bucket) const { return named_by_.contains(bucket); }

void AccountTargets::weigh(CheckResult& out) const {
  std::vector<WastedResource> kept;
  for (auto& finding : out.found) {
    if (finding.action_type != "DELETE") {
      kept.push_back(std::move(finding));
      continue;
    }
    if (named(finding.id)) continue;
    auto other = std::find_if(unread_.begin(), unread_.end(), [&](const Unread& u) { return u.bucket != finding.id; });
    if (other != unread_.end()) {
      add_unjudged(out.unjudged, finding.id, "targets", other->bucket + " " + other->listing + ": " + other->reason);
      continue;
    }
    kept.push_back(std::move(finding));
  }
  out.found = std::move(kept);
}

}  // namespace veydrin::object_storage
