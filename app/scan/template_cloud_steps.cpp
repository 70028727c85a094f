#include "app/scan/template_cloud_steps.h"

#include "app/accounts/connection_probes.h"
#include "app/accounts/credential_forms.h"
#include "app/scan/rest_cloud_steps.h"

namespace veydrin::scan {
namespace {

using rest_template::TemplateScanner;
using Findings = std::vector<WastedResource>;

Findings instances(const TemplateScanner& s) { return s.scan_instances(); }
Findings volumes(const TemplateScanner& s) { return s.scan_volumes(); }
Findings ips(const TemplateScanner& s) { return s.scan_ips(); }
Findings snapshots(const TemplateScanner& s) { return s.scan_snapshots(); }

constexpr Step<TemplateScanner> kCivo[] = {
    {{"civo_instance_idle", "Civo {}: Scanning Instances..."}, instances},
    {{"civo_volume_orphan", "Civo {}: Scanning Volumes..."}, volumes},
    {{"civo_ip_unused", "Civo {}: Checking Public IPs..."}, ips},
    {{"civo_snapshot_old", "Civo {}: Scanning Snapshots..."}, snapshots},
};
constexpr Step<TemplateScanner> kGcore[] = {
    {{"gcore_instance_idle", "Gcore {}: Scanning Instances..."}, instances},
    {{"gcore_volume_orphan", "Gcore {}: Scanning Volumes..."}, volumes},
    {{"gcore_ip_unused", "Gcore {}: Checking Public IPs..."}, ips},
    {{"gcore_snapshot_old", "Gcore {}: Scanning Snapshots..."}, snapshots},
};
constexpr Step<TemplateScanner> kUpcloud[] = {
    {{"upc_instance_idle", "UpCloud {}: Scanning Instances..."}, instances},
    {{"upc_volume_orphan", "UpCloud {}: Scanning Volumes..."}, volumes},
    {{"upc_ip_unused", "UpCloud {}: Checking Public IPs..."}, ips},
    {{"upc_snapshot_old", "UpCloud {}: Scanning Snapshots..."}, snapshots},
};
constexpr Step<TemplateScanner> kLeaseweb[] = {
    {{"lw_instance_idle", "Leaseweb {}: Scanning Instances..."}, instances},
    {{"lw_volume_orphan", "Leaseweb {}: Scanning Volumes..."}, volumes},
    {{"lw_ip_unused", "Leaseweb {}: Checking Public IPs..."}, ips},
    {{"lw_snapshot_old", "Leaseweb {}: Scanning Snapshots..."}, snapshots},
};
constexpr Step<TemplateScanner> kContabo[] = {
    {{"contabo_instance_idle", "Contabo {}: Scanning Instances..."}, instances},
    {{"contabo_volume_orphan", "Contabo {}: Scanning Volumes..."}, volumes},
    {{"contabo_ip_unused", "Contabo {}: Checking Public IPs..."}, ips},
    {{"contabo_snapshot_old", "Contabo {}: Scanning Snapshots..."}, snapshots},
};
constexpr Step<TemplateScanner> kEquinix[] = {
    {{"equinix_instance_idle", "Equinix {}: Scanning Devices..."}, instances},
    {{"equinix_volume_orphan", "Equinix {}: Scanning Volumes..."}, volumes},
    {{"equinix_ip_unused", "Equinix {}: Checking Reserved IPs..."}, ips},
    {{"equinix_snapshot_old", "Equinix {}: Scanning Snapshots..."}, snapshots},
};
constexpr Step<TemplateScanner> kOpenstack[] = {
    {{"openstack_instance_idle", "OpenStack {}: Scanning Instances..."}, instances},
    {{"openstack_volume_orphan", "OpenStack {}: Scanning Volumes..."}, volumes},
    {{"openstack_ip_unused", "OpenStack {}: Checking Public IPs..."}, ips},
    {{"openstack_snapshot_old", "OpenStack {}: Scanning Snapshots..."}, snapshots},
};
constexpr Step<TemplateScanner> kRackspace[] = {
    {{"rackspace_instance_idle", "Rackspace {}: Scanning Instances..."}, instances},
    {{"rackspace_volume_orphan", "Rackspace {}: Scanning Volumes..."}, volumes},
    {{"rackspace_ip_unused", "Rackspace {}: Checking Public IPs..."}, ips},
    {{"rackspace_snapshot_old", "Rackspace {}: Scanning Snapshots..."}, snapshots},
};

struct MemberSteps {
  std::string_view key;
  std::span<const Step<TemplateScanner>> steps;
};
constexpr MemberSteps kSteps[] = {{"civo", kCivo},           {"gcore", kGcore},        {"upcloud", kUpcloud},
                                  {"leaseweb", kLeaseweb},   {"contabo", kContabo},    {"equinix", kEquinix},
                                  {"openstack", kOpenstack}, {"rackspace", kRackspace}};

}  // namespace

std::span<const Step<TemplateScanner>> template_cloud_steps(std::string_view provider_key) {
  for (const auto& m : kSteps)
    if (m.key == provider_key) return m.steps;
  return {};
}

TemplateScanner build_template_scanner(std::string_view provider_key, const ScannerInputs& inputs) {
  const auto* form = accounts::find_credential_form(provider_key);
  if (!form) throw std::logic_error("no credential form for " + std::string(provider_key));
  rest_template::TemplateOptions options;
  options.api = scan_api_options(provider_key, inputs);
  options.login_url = inputs.endpoints.base_url(provider_key, contabo::kLoginService, "");
  return TemplateScanner(rest_template::template_member(provider_key),
                         accounts::template_credentials(accounts::read_credentials(*form, inputs.credentials)),
                         std::move(options));
}

ProviderScan template_cloud_scan(std::string_view provider_key) {
  return [provider_key](AccountRun& account, const ScannerInputs& inputs) {
    const TemplateScanner scanner = build_template_scanner(provider_key, inputs);
    run_steps(account, template_cloud_steps(provider_key), scanner);
  };
}

}  // namespace veydrin::scan
