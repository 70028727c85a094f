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
  // Later members, absent from older answers: the instance group that made it, and the reservation
  // or dedicated host whose capacity is billed whether the instance exists or not.
  std::optional<json::Value> instance_group_membership;
  std::optional<json::Value> reservation;
  std::optional<json::Value> dedicated_host;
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
  std::optional<std::string> attachment_state;        // attached, unattached, unusable
  std::optional<bool> busy;                           // an operation is under way
  std::optional<bool> active;                         // a running instance has it attached
  std::optional<std::vector<std::string>> user_tags;  // what a backup policy selects it by
};
struct IbmVolumeList {
  std::vector<IbmVolume> volumes;
  std::optional<IbmNext> next;
};

// A backup policy backs up every resource of its type that carries one of its user tags. API
// versions before 2023-05 name the types in a list, later ones in one text.
struct IbmBackupPolicy {
  std::string id;
  std::optional<std::vector<std::string>> match_resource_types;
  std::optional<std::string> match_resource_type;
  std::vector<std::string> match_user_tags;
};
struct IbmBackupPolicyList {
  std::vector<IbmBackupPolicy> backup_policies;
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
  // A private path load balancer is published to other accounts through a Private Path service
  // gateway (later members, absent from older answers).
  std::optional<bool> is_private_path;
  std::optional<std::string> access_mode;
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
                    optional("status_reasons", &T::status_reasons),
                    optional("instance_group_membership", &T::instance_group_membership),
                    optional("reservation", &T::reservation), optional("dedicated_host", &T::dedicated_host))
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
                    optional("active", &T::active), optional("user_tags", &T::user_tags))
VEYDRIN_JSON_RECORD(ibm, IbmVolumeList, required("volumes", &T::volumes), optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmBackupPolicy, required("id", &T::id),
                    optional("match_resource_types", &T::match_resource_types),
                    optional("match_resource_type", &T::match_resource_type),
                    required("match_user_tags", &T::match_user_tags))
VEYDRIN_JSON_RECORD(ibm, IbmBackupPolicyList, required("backup_policies", &T::backup_policies),
                    optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmLoadBalancer, required("id", &T::id), required("name", &T::name),
                    optional("pools", &T::pools), optional("provisioning_status", &T::provisioning_status),
                    optional("listeners", &T::listeners),
                    optional("attached_load_balancer_pool_members", &T::attached_load_balancer_pool_members),
                    optional("is_private_path", &T::is_private_path), optional("access_mode", &T::access_mode))
VEYDRIN_JSON_RECORD(ibm, IbmLoadBalancerList, required("load_balancers", &T::load_balancers),
                    optional("next", &T::next))
VEYDRIN_JSON_RECORD(ibm, IbmSnapshot, required("id", &T::id), required("name", &T::name),
                    optional("created_at", &T::created_at), optional("lifecycle_state", &T::lifecycle_state),
                    optional("clones", &T::clones), optional("backup_policy_plan", &T::backup_policy_plan),
                    optional("snapshot_consistency_group", &T::snapshot_consistency_group))
VEYDRIN_JSON_RECORD(ibm, IbmSnapshotList, required("snapshots", &T::snapshots), optional("next", &T::next))
