// The clouds on the shared REST template (Civo, Gcore, UpCloud, Leaseweb, Contabo, Equinix Metal,
// OpenStack, Rackspace), one description each from one table: the key, the label, the four steps
// (stopped instances, unattached volumes, unassigned addresses, old snapshots, in that order) and
// the members the monitor reads. The scanner is built from the account's texts by the member's
// credential form (a JSON object's text members, or a bare token; UpCloud: "user:password"); the
// connection test makes one cheap listing at the account's endpoint; the monitor checks instances
// and volumes.
#include "app/providers/template_clouds.h"

#include <stdexcept>

#include "app/providers/wiring.h"
#include "core/providers/contabo/contabo_login.h"

namespace veydrin::providers {
namespace {

using rest_template::TemplateScanner;
using scan::Step;

CheckResult instances(const TemplateScanner& s) { return s.judge_instances(); }
CheckResult volumes(const TemplateScanner& s) { return s.judge_volumes(); }
CheckResult ips(const TemplateScanner& s) { return s.judge_ips(); }
CheckResult snapshots(const TemplateScanner& s) { return s.judge_snapshots(); }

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

struct TemplateCloud {
  std::string_view key;
  std::string_view label;
  std::span<const Step<TemplateScanner>> steps;
  monitor::CredentialForm monitor_form;
  std::vector<monitor::CredentialMember> monitor_members;  // in the template's constructor order
};

const std::vector<TemplateCloud>& template_clouds() {
  using enum monitor::CredentialForm;
  static const std::vector<TemplateCloud> clouds = {
      {"civo", "Civo", kCivo, json_or_token, {{"token"}, {"endpoint"}}},
      {"gcore", "Gcore", kGcore, json_or_token, {{"token"}, {"endpoint"}, {"project_id"}, {"region_id"}}},
      {"upcloud", "UpCloud", kUpcloud, json_or_password, {{"username"}, {"password"}, {"endpoint"}}},
      {"leaseweb", "Leaseweb", kLeaseweb, json_or_token, {{"token"}, {"endpoint"}}},
      {"contabo",
       "Contabo",
       kContabo,
       json_or_token,
       {{"token"}, {"client_id"}, {"client_secret"}, {"username"}, {"password"}, {"endpoint"}}},
      {"equinix", "Equinix", kEquinix, json_or_token, {{"token"}, {"endpoint"}, {"project_id"}}},
      {"openstack", "OpenStack", kOpenstack, json_or_token, {{"token"}, {"endpoint"}, {"project_id"}}},
      {"rackspace", "Rackspace", kRackspace, json_or_token, {{"token"}, {"endpoint"}, {"project_id"}}},
  };
  return clouds;
}

// The texts of a template cloud's account, as its form reads them; unused fields stay empty.
rest_template::TemplateCredentials template_credentials(const accounts::CredentialFields& fields) {
  return {.token = fields.get("token"),
          .username = fields.get("username"),
          .password = fields.get("password"),
          .client_id = fields.get("client_id"),
          .client_secret = fields.get("client_secret"),
          .endpoint = fields.get("endpoint"),
          .project_id = fields.get("project_id"),
          .region_id = fields.get("region_id")};
}

scan::ProviderScan template_scan(std::string_view key, std::span<const Step<TemplateScanner>> steps) {
  return [key, steps](scan::AccountRun& account, const scan::ScannerInputs& inputs) {
    const TemplateScanner scanner = build_template_scanner(key, inputs);
    scan::run_steps(account, steps, scanner);
  };
}

accounts::Probe template_probe(std::string_view key) {
  return [key](const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
    rest_template::TemplateOptions options;
    options.api = api_options(key, context);
    options.login_url = context.endpoints.base_url(key, contabo::kLoginService, "");
    TemplateScanner(rest_template::template_member(key), template_credentials(fields), options).check_auth();
    return std::string();
  };
}

// A cloud on the shared REST template: the members it reads, in constructor order.
monitor::MonitorProvider template_monitor(std::string_view key, monitor::CredentialForm form,
                                          std::vector<monitor::CredentialMember> members) {
  std::vector<std::string_view> names;
  for (const auto& member : members) names.push_back(member.name);
  return {form, std::move(members),
          [key, names](const std::vector<std::string>& values, const monitor::LiveCheckContext& c) {
            accounts::CredentialFields fields;
            for (std::size_t i = 0; i < names.size(); ++i) fields.set(names[i], values[i]);
            rest_template::TemplateOptions options;
            options.api = api_options(c);
            options.login_url = c.endpoints.base_url(key, contabo::kLoginService, "");
            auto scanner = std::make_shared<const rest_template::TemplateScanner>(
                rest_template::template_member(key), template_credentials(fields), options);
            return checks_of<rest_template::TemplateScanner>(scanner, {&rest_template::TemplateScanner::scan_instances,
                                                                       &rest_template::TemplateScanner::scan_volumes});
          }};
}

}  // namespace

TemplateScanner build_template_scanner(std::string_view provider_key, const scan::ScannerInputs& inputs) {
  const auto* form = accounts::find_credential_form(provider_key);
  if (!form) throw std::logic_error("no credential form for " + std::string(provider_key));
  rest_template::TemplateOptions options;
  options.api = api_options(provider_key, inputs);
  options.login_url = inputs.endpoints.base_url(provider_key, contabo::kLoginService, "");
  return TemplateScanner(rest_template::template_member(provider_key),
                         template_credentials(accounts::read_credentials(*form, inputs.credentials)),
                         std::move(options));
}

std::vector<ProviderDescription> describe_template_clouds() {
  std::vector<ProviderDescription> described;
  for (const auto& cloud : template_clouds())
    described.push_back({.key = cloud.key,
                         .label = cloud.label,
                         .scan = template_scan(cloud.key, cloud.steps),
                         .probe = template_probe(cloud.key),
                         .monitor = template_monitor(cloud.key, cloud.monitor_form, cloud.monitor_members)});
  return described;
}

}  // namespace veydrin::providers
