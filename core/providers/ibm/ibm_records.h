#pragma once
// IBM Cloud answers as the checks read them. Listed members are required unless optional;
// other members are ignored; a repeated member or a member of the wrong type fails the answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record_macro.h"
#include "core/json/value.h"

namespace veydrin::ibm {

struct IbmTokenResponse {
  std::string access_token;
};

// The address of a collection's next page.
struct IbmNext {
  std::optional<std::string> href;
};

// Why an instance has its status: a stop the provider made, or one for an image being captured.
struct IbmStatusReason {
  std::string code;
};
struct IbmInstance {
  std::string id, name, status;
  std::optional<std::string> lifecycle_state;  // only "stable" is settled
  std::optional<std::vector<IbmStatusReason>> status_reasons;
};
struct IbmInstanceList {
  std::vector<IbmInstance> instances;
  std::optional<IbmNext> next;
};

// An instance group and its memberships: the instances the group made and manages.
struct IbmInstanceGroup {
  std::string id;
};
struct IbmInstanceGroupList {
  std::vector<IbmInstanceGroup> instance_groups;
  std::optional<IbmNext> next;
};
struct IbmReference {
  std::string id;
};
struct IbmMembership {
  std::optional<IbmReference> instance;
};
struct IbmMembershipList {
  std::vector<IbmMembership> memberships;
  std::optional<IbmNext> next;
};

struct IbmFloatingIp {
  std::string id, address, status;
  std::optional<json::Value> target;  // absent or null: bound to nothing
};
struct IbmFloatingIpList {
  std::vector<IbmFloatingIp> floating_ips;
  std::optional<IbmNext> next;
};

struct IbmVolumeProfile {
  std::optional<std::string> name;
};
struct IbmVolume {
  std::string id, name, status;
  std::optional<std::uint64_t> capacity;  // GB
  std::optional<IbmVolumeProfile> profile;
  std::optional<std::vector<json::Value>> volume_attachments;
  std::optional<std::string> attachment_state;  // attached, unattached, unusable
  std::optional<bool> busy;                     // an operation is under way
  std::optional<bool> active;                   // a running instance has it attached
};
struct IbmVolumeList {
  std::vector<IbmVolume> volumes;
  std::optional<IbmNext> next;
};

struct IbmLoadBalancer {
  std::string id, name;
  std::optional<std::vector<json::Value>> pools;
  std::optional<std::string> provisioning_status;
  // A listener answers without a pool (an HTTPS redirect); another load balancer's pool may send
  // to this one.
  std::optional<std::vector<json::Value>> listeners;
  std::optional<std::vector<json::Value>> attached_load_balancer_pool_members;
};
struct IbmLoadBalancerList {
  std::vector<IbmLoadBalancer> load_balancers;
  std::optional<IbmNext> next;
};

struct IbmSnapshot {
  std::string id, name;
  std::optional<std::string> created_at;
  std::optional<std::string> lifecycle_state;  // stable once made; pending, updating, ... pass
  // What keeps a snapshot in use: its fast-restore clones, the backup policy plan that made it (and
  // deletes it when its retention ends), and the consistency group it belongs to.
  std::optional<std::vector<json::Value>> clones;
  std::optional<json::Value> backup_policy_plan;
  std::optional<json::Value> snapshot_consistency_group;
};
struct IbmSnapshotList {
  std::vector<IbmSnapshot> snapshots;
  std::optional<IbmNext> next;
};

}  // namespace veydrin::ibm

VEYDRIN_JSON_RECORD(ibm, IbmTokenResponse, required("access_token", &T::access_token))
VEYDRIN_JSON_RECORD(ibm, IbmNext, optional("href", &T::href))
VEYDRIN_JSON_RECORD(ibm, IbmStatusReason, required("code", &T::code))
VEYDRIN_JSON_RECORD(ibm, IbmInstance, required("id", &T::id), required("name", &T::name),
                    required("status", &T::status), optional("lifecycle_state", &T::lifecycle_state),
                    optional("status_reasons", &T::status_reasons))
VEYDRIN_JSON_RECORD(ibm, IbmInstanceGroup, required("id", &T::id))
VEYDRIN_JSON_RECORD(ibm, IbmInstanceGroupList, required("instance_groups", &T::instance_groups),
                    optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmReference, required("id", &T::id))
VEYDRIN_JSON_RECORD(ibm, IbmMembership, optional("instance", &T::instance))
VEYDRIN_JSON_RECORD(ibm, IbmMembershipList, required("memberships", &T::memberships), optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmInstanceList, required("instances", &T::instances), optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmFloatingIp, required("id", &T::id), required("address", &T::address),
                    required("status", &T::status), optional("target", &T::target))
VEYDRIN_JSON_RECORD(ibm, IbmFloatingIpList, required("floating_ips", &T::floating_ips), optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmVolumeProfile, optional("name", &T::name))
VEYDRIN_JSON_RECORD(ibm, IbmVolume, required("id", &T::id), required("name", &T::name), required("status", &T::status),
                    optional("capacity", &T::capacity), optional("profile", &T::profile),
                    optional("volume_attachments", &T::volume_attachments),
                    optional("attachment_state", &T::attachment_state), optional("busy", &T::busy),
                    optional("active", &T::active))
VEYDRIN_JSON_RECORD(ibm, IbmVolumeList, required("volumes", &T::volumes), optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmLoadBalancer, required("id", &T::id), required("name", &T::name),
                    optional("pools", &T::pools), optional("provisioning_status", &T::provisioning_status),
                    optional("listeners", &T::listeners),
                    optional("attached_load_balancer_pool_members", &T::attached_load_balancer_pool_members))
VEYDRIN_JSON_RECORD(ibm, IbmLoadBalancerList, required("load_balancers", &T::load_balancers),
                    optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmSnapshot, required("id", &T::id), required("name", &T::name),
                    optional("created_at", &T::created_at), optional("lifecycle_state", &T::lifecycle_state),
                    optional("clones", &T::clones), optional("backup_policy_plan", &T::backup_policy_plan),
                    optional("snapshot_consistency_group", &T::snapshot_consistency_group))
VEYDRIN_JSON_RECORD(ibm, IbmSnapshotList, required("snapshots", &T::snapshots), optional("next", &T::next))
