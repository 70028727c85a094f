#pragma once
// Whether Compute Engine's own members show a resource unused and settled, the proof a rule needs
// before it advises deleting it (Google's discovery document compute v1). Every member the
// description offers to name a user is read: any one present means in use. A resource between
// states (CREATING, RESTORING, DELETING, UPLOADING) is left for the next scan. Resources are read
// as generic JSON: a member of another kind counts as absent.
//
// Each rule answers why the members keep the resource, in the user's words, or nullopt when they
// show it unused and settled.
#include <optional>
#include <string>

#include "core/json/value.h"

namespace veydrin::gcp {

using Kept = std::optional<std::string>;

// No instance in `users`; neither the primary (asyncPrimaryDisk) nor a secondary
// (asyncSecondaryDisks) of an asynchronous replication; READY (or no status given).
Kept disk_kept(const json::Value& disk);
// RESERVED with no `users`, and an external address of no special purpose: internal ranges
// (addressType INTERNAL, purpose VPC_PEERING, PRIVATE_SERVICE_CONNECT, DNS_RESOLVER, ...) serve
// private services and cost nothing, and Cloud NAT releases its own NAT_AUTO addresses.
Kept address_kept(const json::Value& address);
// READY (or no status given), and not made by a snapshot schedule (autoCreated), whose
// retention keeps it on purpose.
Kept snapshot_kept(const json::Value& snapshot);

// The PersistentVolume a disk was made for: the Compute Engine persistent disk CSI driver writes
// it into the disk's `description`, a JSON object ("kubernetes.io/created-for/pv/name").
std::optional<std::string> persistent_volume_of(const json::Value& disk);

}  // namespace veydrin::gcp
