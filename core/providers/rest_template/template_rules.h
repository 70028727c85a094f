#pragma once
// The scan rules of each cloud on the REST template, one array per cloud, in the order the rule
// catalogue seeds them; the steps of its description (app/providers/template_clouds.cpp) name them
// by id.
#include "core/model/scan_rule.h"

namespace veydrin::rest_template {

// clang-format off
inline constexpr ScanRule kLeasewebRules[] = {
    {"lw_instance_idle", "Idle Instances", "Find stopped Leaseweb compute instances."},
    {"lw_volume_orphan", "Unattached Volumes", "Find Leaseweb block volumes not attached to instances."},
    {"lw_ip_unused", "Unused Public IPs", "Find Leaseweb public IPs not assigned to workloads."},
    {"lw_snapshot_old", "Old Snapshots", "Find Leaseweb snapshots older than 30 days."},
};
inline constexpr ScanRule kUpcloudRules[] = {
    {"upc_instance_idle", "Idle Instances", "Find stopped UpCloud compute instances."},
    {"upc_volume_orphan", "Unattached Volumes", "Find UpCloud block volumes not attached to instances."},
    {"upc_ip_unused", "Unused Public IPs", "Find UpCloud public IPs not assigned to workloads."},
    {"upc_snapshot_old", "Old Snapshots", "Find UpCloud snapshots older than 30 days."},
};
inline constexpr ScanRule kGcoreRules[] = {
    {"gcore_instance_idle", "Idle Instances", "Find stopped Gcore compute instances."},
    {"gcore_volume_orphan", "Unattached Volumes", "Find Gcore block volumes not attached to instances."},
    {"gcore_ip_unused", "Unused Public IPs", "Find Gcore public IPs not assigned to workloads."},
    {"gcore_snapshot_old", "Old Snapshots", "Find Gcore snapshots older than 30 days."},
};
inline constexpr ScanRule kContaboRules[] = {
    {"contabo_instance_idle", "Idle Instances", "Find stopped Contabo compute instances."},
    {"contabo_volume_orphan", "Unattached Volumes", "Find Contabo block volumes not attached to instances."},
    {"contabo_ip_unused", "Unused Public IPs", "Find Contabo public IPs not assigned to workloads."},
    {"contabo_snapshot_old", "Old Snapshots", "Find Contabo snapshots older than 30 days."},
};
inline constexpr ScanRule kCivoRules[] = {
    {"civo_instance_idle", "Idle Instances", "Find stopped Civo compute instances."},
    {"civo_volume_orphan", "Unattached Volumes", "Find Civo block volumes not attached to instances."},
    {"civo_ip_unused", "Unused Public IPs", "Find Civo reserved/public IPs not assigned to workloads."},
    {"civo_snapshot_old", "Old Snapshots", "Find Civo snapshots older than 30 days."},
};
inline constexpr ScanRule kEquinixRules[] = {
    {"equinix_instance_idle", "Idle Devices", "Find inactive Equinix Metal devices."},
    {"equinix_volume_orphan", "Unattached Volumes", "Find Equinix Metal volumes not attached to devices."},
    {"equinix_ip_unused", "Unused Reserved IPs", "Find Equinix Metal reserved IP blocks without active assignments."},
    {"equinix_snapshot_old", "Old Snapshots", "Find Equinix volume snapshots older than 30 days."},
};
inline constexpr ScanRule kRackspaceRules[] = {
    {"rackspace_instance_idle", "Idle Instances", "Find stopped/suspended Rackspace cloud servers."},
    {"rackspace_volume_orphan", "Unattached Volumes", "Find Rackspace block volumes not attached to instances."},
    {"rackspace_ip_unused", "Unused Floating IPs", "Find Rackspace floating IPs not assigned to workloads."},
    {"rackspace_snapshot_old", "Old Snapshots", "Find Rackspace snapshots older than 30 days."},
};
inline constexpr ScanRule kOpenstackRules[] = {
    {"openstack_instance_idle", "Idle Instances", "Find stopped/suspended OpenStack servers."},
    {"openstack_volume_orphan", "Unattached Volumes", "Find OpenStack volumes not attached to servers."},
    {"openstack_ip_unused", "Unused Floating IPs", "Find OpenStack floating IPs not assigned to workloads."},
    {"openstack_snapshot_old", "Old Snapshots", "Find OpenStack snapshots older than 30 days."},
};
// clang-format on

}  // namespace veydrin::rest_template
