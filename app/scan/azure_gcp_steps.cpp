#include "app/scan/azure_gcp_steps.h"

#include "app/accounts/credential_forms.h"
#include "app/base/summarize_error_text.h"
#include "app/scan/scan_state.h"

namespace veydrin::scan {
namespace {

using azure::AzureScanner;
using gcp::GcpScanner;
using enum FailureReport;

constexpr Step<AzureScanner> kAzureSteps[] = {
    {{"azure_disk_unused", "Azure {}: Scanning Disks...", record, "disk", "compute/disks:list"},
     [](const AzureScanner& s) { return s.scan_disks(); }},
    {{"azure_ip_unused", "Azure {}: Scanning Public IPs...", record, "ip", "network/publicIPAddresses:list"},
     [](const AzureScanner& s) { return s.scan_public_ips(); }},
    {{"azure_plan_idle", "Azure {}: Analyzing Service Plans...", record, "asp", "web/serverfarms:list"},
     [](const AzureScanner& s) { return s.scan_app_service_plans(); }},
    {{"azure_nic_orphan", "Azure {}: Checking NICs...", record, "nic", "network/networkInterfaces:list"},
     [](const AzureScanner& s) { return s.scan_nics(); }},
    {{"azure_vm_idle", "Azure {}: Finding Idle VMs...", record, "vm_idle", "compute/virtualMachines:list+metrics"},
     [](const AzureScanner& s) { return s.scan_idle_vms(); }},
    {{"azure_sql_idle", "Azure {}: Checking SQL Databases...", record, "sql_idle",
      "sql/servers/databases:list+metrics"},
     [](const AzureScanner& s) { return s.scan_idle_sql(); }},
    {{"azure_snapshot_old", "Azure {}: Scanning Snapshots...", record, "snapshot_old", "compute/snapshots:list"},
     [](const AzureScanner& s) { return s.scan_snapshots(); }},
    {{"azure_blob_no_lifecycle", "Azure {}: Checking Blob Lifecycle...", record, "blob_lifecycle",
      "storage/storageAccounts:list+blobServices"},
     [](const AzureScanner& s) { return s.scan_storage_containers(); }},
    {{"azure_aks_nodepool_review", "Azure {}: Reviewing AKS Node Pools...", record, "aks_nodepool",
      "containerservice/managedClusters:list"},
     [](const AzureScanner& s) { return s.scan_aks_node_pools(); }},
    {{"azure_aks_nodepool_floor_risk", "Azure {}: Reviewing AKS NodePool Floor Risk...", record, "aks_nodepool_floor",
      "containerservice/managedClusters:list"},
     [](const AzureScanner& s) { return s.scan_aks_nodepool_floor_risk(); }},
    {{"azure_aks_orphan_pv", "Azure {}: Scanning AKS Orphan PV Disks...", record, "aks_orphan_pv",
      "compute/disks:list"},
     [](const AzureScanner& s) { return s.scan_aks_orphan_pv_disks(); }},
    {{"azure_aks_orphan_ip", "Azure {}: Scanning AKS Orphan Public IPs...", record, "aks_orphan_ip",
      "network/publicIPAddresses:list"},
     [](const AzureScanner& s) { return s.scan_aks_orphan_public_ips(); }},
    {{"azure_aks_owner_gap", "Azure {}: Auditing AKS Ownership Tags...", record, "aks_owner_gap",
      "containerservice/managedClusters:list"},
     [](const AzureScanner& s) { return s.scan_aks_missing_owner_tags(); }},
    {{"azure_aks_requests_limits_drift", "Azure {}: Detecting AKS Requests/Limits Drift...", record,
      "aks_req_limit_drift", "containerservice/managedClusters:list"},
     [](const AzureScanner& s) { return s.scan_aks_requests_limits_drift_proxy(); }},
};

// Idle machines: the location list, then one recommendation call per location, counted and
// reported as one check. Findings of the locations that answered stay even when others fail.
void run_idle_vm_step(AccountRun& account, const StepSpec& spec, const GcpScanner& scanner) {
  ScanState& scan = account.scan;
  if (!jobs::rule_enabled(account.rules, spec.rule_id)) return;
  scan.announce(accounts::fill_placeholder(spec.progress, account.account_name));
  scan.totals.attempted += 1;
  jobs::FailureContext context{account.provider_key, account.account_name, "vm_idle_regions",
                               "compute/zones:list", account.proxy.mode,   account.proxy.url};
  std::vector<std::string> locations;
  try {
    locations = scanner.list_idle_vm_recommendation_zones();
  } catch (const std::exception& e) {
    scan.totals.failed += 1;
    jobs::record_scan_rule_failure(e.what(), context, scan.failure_sink());
    return;
  }
  std::vector<std::string> failures;
  for (const auto& location : locations) {
    try {
      auto found = scanner.scan_idle_vm_recommendations(location);
      scan.totals.findings.insert(scan.totals.findings.end(), std::make_move_iterator(found.begin()),
                                  std::make_move_iterator(found.end()));
    } catch (const std::exception& e) {
      failures.push_back(location + ": " + e.what());
    }
  }
  if (failures.empty()) {
    scan.totals.succeeded += 1;
    return;
  }
  scan.totals.failed += 1;
  std::string joined;
  for (const auto& failure : failures) joined += (joined.empty() ? "" : " | ") + failure;
  std::string message = "idle VM recommendations failed in " + std::to_string(failures.size()) +
                        " region(s): " + base::summarize_error_text(joined, 700);
  context.res_type = "vm_idle";
  context.api = "recommender/idleVmRecommendations:list";
  jobs::record_scan_rule_failure(message, context, scan.failure_sink());
}

constexpr Step<GcpScanner> kGcpSteps[] = {
    {{"gcp_disk_orphan", "GCP {}: Scanning Disks...", record, "disk", "compute/disks:list"},
     [](const GcpScanner& s) { return s.scan_disks(); }},
    {{"gcp_ip_unused", "GCP {}: Scanning External IPs...", record, "ip", "compute/addresses:list"},
     [](const GcpScanner& s) { return s.scan_addresses(); }},
    {{"gcp_vm_idle", "GCP {}: Analyzing Idle VMs...", record}, nullptr, run_idle_vm_step},
    {{"gcp_snapshot_old", "GCP {}: Checking Snapshots...", record, "snapshot_old", "compute/snapshots:list"},
     [](const GcpScanner& s) { return s.scan_snapshots(); }},
    {{"gcp_storage_no_lifecycle", "GCP {}: Checking Storage Lifecycle...", record, "storage_lifecycle",
      "storage/buckets:list"},
     [](const GcpScanner& s) { return s.scan_storage_buckets(); }},
    {{"gcp_gke_nodepool_review", "GCP {}: Reviewing GKE Node Pools...", record, "gke_nodepool",
      "container/clusters:list"},
     [](const GcpScanner& s) { return s.scan_gke_node_pools(); }},
    {{"gcp_gke_nodepool_floor_risk", "GCP {}: Reviewing GKE NodePool Floor Risk...", record, "gke_nodepool_floor",
      "container/clusters:list"},
     [](const GcpScanner& s) { return s.scan_gke_nodepool_floor_risk(); }},
    {{"gcp_gke_orphan_pv", "GCP {}: Scanning GKE Orphan PV Disks...", record, "gke_orphan_pv", "compute/disks:list"},
     [](const GcpScanner& s) { return s.scan_gke_orphan_pv_disks(); }},
    {{"gcp_gke_orphan_ip", "GCP {}: Scanning GKE Orphan External IPs...", record, "gke_orphan_ip",
      "compute/addresses:list"},
     [](const GcpScanner& s) { return s.scan_gke_orphan_ips(); }},
    {{"gcp_gke_owner_gap", "GCP {}: Auditing GKE Ownership Labels...", record, "gke_owner_gap",
      "container/clusters:list"},
     [](const GcpScanner& s) { return s.scan_gke_missing_owner_labels(); }},
    {{"gcp_gke_requests_limits_drift", "GCP {}: Detecting GKE Requests/Limits Drift...", record, "gke_req_limit_drift",
      "container/clusters:list"},
     [](const GcpScanner& s) { return s.scan_gke_requests_limits_drift_proxy(); }},
};

accounts::CredentialFields read_account(std::string_view provider_key, const std::string& credentials) {
  return accounts::read_credentials(*accounts::find_credential_form(provider_key), credentials);
}

template <class Settings>
Settings with_inputs(Settings settings, const ScannerInputs& inputs) {
  settings.route = inputs.route;
  settings.extra_ca_file = inputs.extra_ca_file;
  return settings;
}

}  // namespace

std::span<const Step<AzureScanner>> azure_steps() { return kAzureSteps; }
std::span<const Step<GcpScanner>> gcp_steps() { return kGcpSteps; }

AzureScanner build_azure(const ScannerInputs& inputs) {
  auto fields = read_account("azure", inputs.credentials);
  return AzureScanner(
      {fields.get("subscription_id"), fields.get("tenant_id"), fields.get("client_id"), fields.get("client_secret")},
      inputs.policy, with_inputs(azure::AzureSettings::with_endpoints(inputs.endpoints), inputs));
}

GcpScanner build_gcp(const ScannerInputs& inputs) {
  auto fields = read_account("gcp", inputs.credentials);
  return GcpScanner(
      {fields.get("project_id"), fields.get("private_key"), fields.get("client_email"), fields.get("token_uri")},
      with_inputs(gcp::GcpSettings::with_endpoints(inputs.endpoints), inputs));
}

}  // namespace veydrin::scan
