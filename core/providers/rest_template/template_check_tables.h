#pragma once
// The checks of each cloud on the REST template, one table per cloud, in the order the rule
// catalogue seeds their rules. Every table runs the template's four checks in the same order, in
// the whole scan and among the steps; the clouds differ in their rules and their steps' texts.
// A check whose resources a cloud's API does not list fails as not offered and never advises.
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/providers/check_table.h"
#include "core/providers/rest_template/template_scanner.h"

namespace veydrin::rest_template {

namespace template_checks {
inline CheckResult instances(const TemplateScanner& s) { return s.judge_instances(); }
inline CheckResult volumes(const TemplateScanner& s) { return s.judge_volumes(); }
inline CheckResult ips(const TemplateScanner& s) { return s.judge_ips(); }
inline CheckResult snapshots(const TemplateScanner& s) { return s.judge_snapshots(); }
}  // namespace template_checks

// clang-format off
inline constexpr CheckRow<TemplateScanner> kLeasewebChecks[] = {
    {{"lw_instance_idle", "Idle Instances", "Find stopped Leaseweb compute instances."}, template_checks::instances, 1, 1, {"Leaseweb {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"lw_volume_orphan", "Unattached Volumes", "Find Leaseweb block volumes not attached to instances."}, template_checks::volumes, 2, 2, {"Leaseweb {}: Scanning Volumes..."}, kNoDeleteAdvice},
    {{"lw_ip_unused", "Unused Public IPs", "Find Leaseweb public IPs not assigned to workloads."}, template_checks::ips, 3, 3, {"Leaseweb {}: Checking Public IPs..."}, kNoDeleteAdvice},
    {{"lw_snapshot_old", "Old Snapshots", "Find Leaseweb snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"Leaseweb {}: Scanning Snapshots..."}, kNoDeleteAdvice},
};
static_assert(positions_are_in_sequence(kLeasewebChecks));
inline constexpr auto kLeasewebRules = rules_of(kLeasewebChecks);
inline constexpr CheckRow<TemplateScanner> kUpcloudChecks[] = {
    {{"upc_instance_idle", "Idle Instances", "Find stopped UpCloud compute instances."}, template_checks::instances, 1, 1, {"UpCloud {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"upc_volume_orphan", "Unattached Volumes", "Find UpCloud block volumes not attached to instances."}, template_checks::volumes, 2, 2, {"UpCloud {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"upc_ip_unused", "Unused Public IPs", "Find UpCloud public IPs not assigned to workloads."}, template_checks::ips, 3, 3, {"UpCloud {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"upc_snapshot_old", "Old Snapshots", "Find UpCloud snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"UpCloud {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
static_assert(positions_are_in_sequence(kUpcloudChecks));
inline constexpr auto kUpcloudRules = rules_of(kUpcloudChecks);
inline constexpr CheckRow<TemplateScanner> kGcoreChecks[] = {
    {{"gcore_instance_idle", "Idle Instances", "Find stopped Gcore compute instances."}, template_checks::instances, 1, 1, {"Gcore {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"gcore_volume_orphan", "Unattached Volumes", "Find Gcore block volumes not attached to instances."}, template_checks::volumes, 2, 2, {"Gcore {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"gcore_ip_unused", "Unused Public IPs", "Find Gcore public IPs not assigned to workloads."}, template_checks::ips, 3, 3, {"Gcore {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"gcore_snapshot_old", "Old Snapshots", "Find Gcore snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"Gcore {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
static_assert(positions_are_in_sequence(kGcoreChecks));
inline constexpr auto kGcoreRules = rules_of(kGcoreChecks);
inline constexpr CheckRow<TemplateScanner> kContaboChecks[] = {
    {{"contabo_instance_idle", "Idle Instances", "Find stopped Contabo compute instances."}, template_checks::instances, 1, 1, {"Contabo {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"contabo_volume_orphan", "Unattached Volumes", "Find Contabo block volumes not attached to instances."}, template_checks::volumes, 2, 2, {"Contabo {}: Scanning Volumes..."}, kNoDeleteAdvice},
    {{"contabo_ip_unused", "Unused Public IPs", "Find Contabo public IPs not assigned to workloads."}, template_checks::ips, 3, 3, {"Contabo {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"contabo_snapshot_old", "Old Snapshots", "Find Contabo snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"Contabo {}: Scanning Snapshots..."}, kNoDeleteAdvice},
};
static_assert(positions_are_in_sequence(kContaboChecks));
inline constexpr auto kContaboRules = rules_of(kContaboChecks);
inline constexpr CheckRow<TemplateScanner> kCivoChecks[] = {
    {{"civo_instance_idle", "Idle Instances", "Find stopped Civo compute instances."}, template_checks::instances, 1, 1, {"Civo {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"civo_volume_orphan", "Unattached Volumes", "Find Civo block volumes not attached to instances."}, template_checks::volumes, 2, 2, {"Civo {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"civo_ip_unused", "Unused Public IPs", "Find Civo reserved/public IPs not assigned to workloads."}, template_checks::ips, 3, 3, {"Civo {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"civo_snapshot_old", "Old Snapshots", "Find Civo snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"Civo {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
static_assert(positions_are_in_sequence(kCivoChecks));
inline constexpr auto kCivoRules = rules_of(kCivoChecks);
inline constexpr CheckRow<TemplateScanner> kEquinixChecks[] = {
    {{"equinix_instance_idle", "Idle Devices", "Find inactive Equinix Metal devices."}, template_checks::instances, 1, 1, {"Equinix {}: Scanning Devices..."}, kNoCleanupOperation},
    {{"equinix_volume_orphan", "Unattached Volumes", "Find Equinix Metal volumes not attached to devices."}, template_checks::volumes, 2, 2, {"Equinix {}: Scanning Volumes..."}, kNoDeleteAdvice},
    {{"equinix_ip_unused", "Unused Reserved IPs", "Find Equinix Metal reserved IP blocks without active assignments."}, template_checks::ips, 3, 3, {"Equinix {}: Checking Reserved IPs..."}, kNoCleanupOperation},
    {{"equinix_snapshot_old", "Old Snapshots", "Find Equinix volume snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"Equinix {}: Scanning Snapshots..."}, kNoDeleteAdvice},
};
static_assert(positions_are_in_sequence(kEquinixChecks));
inline constexpr auto kEquinixRules = rules_of(kEquinixChecks);
inline constexpr CheckRow<TemplateScanner> kRackspaceChecks[] = {
    {{"rackspace_instance_idle", "Idle Instances", "Find stopped/suspended Rackspace cloud servers."}, template_checks::instances, 1, 1, {"Rackspace {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"rackspace_volume_orphan", "Unattached Volumes", "Find Rackspace block volumes not attached to instances."}, template_checks::volumes, 2, 2, {"Rackspace {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"rackspace_ip_unused", "Unused Floating IPs", "Find Rackspace floating IPs not assigned to workloads."}, template_checks::ips, 3, 3, {"Rackspace {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"rackspace_snapshot_old", "Old Snapshots", "Find Rackspace snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"Rackspace {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
static_assert(positions_are_in_sequence(kRackspaceChecks));
inline constexpr auto kRackspaceRules = rules_of(kRackspaceChecks);
inline constexpr CheckRow<TemplateScanner> kOpenstackChecks[] = {
    {{"openstack_instance_idle", "Idle Instances", "Find stopped/suspended OpenStack servers."}, template_checks::instances, 1, 1, {"OpenStack {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"openstack_volume_orphan", "Unattached Volumes", "Find OpenStack volumes not attached to servers."}, template_checks::volumes, 2, 2, {"OpenStack {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"openstack_ip_unused", "Unused Floating IPs", "Find OpenStack floating IPs not assigned to workloads."}, template_checks::ips, 3, 3, {"OpenStack {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"openstack_snapshot_old", "Old Snapshots", "Find OpenStack snapshots older than 30 days."}, template_checks::snapshots, 4, 4, {"OpenStack {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
static_assert(positions_are_in_sequence(kOpenstackChecks));
inline constexpr auto kOpenstackRules = rules_of(kOpenstackChecks);
// clang-format on

using TemplateChecks = CheckRow<TemplateScanner>[4];

// The table of the cloud whose saved accounts carry `key`.
inline const TemplateChecks& template_checks_of(std::string_view key) {
  struct CloudChecks {
    std::string_view key;
    const TemplateChecks* checks;
  };
  static constexpr CloudChecks clouds[] = {
      {"leaseweb", &kLeasewebChecks},   {"upcloud", &kUpcloudChecks},     {"gcore", &kGcoreChecks},
      {"contabo", &kContaboChecks},     {"civo", &kCivoChecks},           {"equinix", &kEquinixChecks},
      {"rackspace", &kRackspaceChecks}, {"openstack", &kOpenstackChecks},
  };
  for (const auto& cloud : clouds) {
    if (cloud.key == key) return *cloud.checks;
  }
  throw std::logic_error("no check table for " + std::string(key));
}

}  // namespace veydrin::rest_template
