#include "app/scan/rest_cloud_steps.h"

#include <stdexcept>

#include "app/accounts/credential_forms.h"

namespace veydrin::scan {
namespace {

using akamai::AkamaiScanner;
using digitalocean::DigitalOceanScanner;
using linode::LinodeScanner;
using vultr::VultrScanner;

constexpr Step<DigitalOceanScanner> kDigitalOceanSteps[] = {
    {{"dig_droplet_idle", "DigitalOcean {}: Scanning Droplets..."},
     [](const DigitalOceanScanner& s) { return s.scan_droplets(); }},
    {{"dig_vol_unused", "DigitalOcean {}: Checking Volumes..."},
     [](const DigitalOceanScanner& s) { return s.scan_volumes(); }},
    {{"dig_ip_unused", "DigitalOcean {}: Checking Floating IPs..."},
     [](const DigitalOceanScanner& s) { return s.scan_ips(); }},
    {{"dig_lb_idle", "DigitalOcean {}: Checking Load Balancers..."},
     [](const DigitalOceanScanner& s) { return s.scan_load_balancers(); }},
    {{"dig_snap_old", "DigitalOcean {}: Checking Snapshots..."},
     [](const DigitalOceanScanner& s) { return s.scan_snapshots(); }},
    {{"dig_spaces_unused", "DigitalOcean {}: Analyzing Spaces (CDN)..."},
     [](const DigitalOceanScanner& s) { return s.scan_cdn_endpoints(); }},
};

constexpr Step<LinodeScanner> kLinodeSteps[] = {
    {{"lin_linode_idle", "Linode {}: Scanning Instances..."},
     [](const LinodeScanner& s) { return s.scan_instances(); }},
    {{"lin_vol_unused", "Linode {}: Checking Volumes..."}, [](const LinodeScanner& s) { return s.scan_volumes(); }},
    {{"lin_ip_unused", "Linode {}: Checking Reserved IPs..."}, [](const LinodeScanner& s) { return s.scan_ips(); }},
    {{"lin_nodebal_unused", "Linode {}: Checking NodeBalancers..."},
     [](const LinodeScanner& s) { return s.scan_nodebalancers(); }},
    {{"lin_snap_old", "Linode {}: Checking Snapshots..."}, [](const LinodeScanner& s) { return s.scan_snapshots(); }},
    {{"lin_oversized", "Linode {}: Finding Oversized Instances..."},
     [](const LinodeScanner& s) { return s.scan_oversized_instances(); }},
    {{"lin_obj_unused", "Linode {}: Checking Object Storage..."},
     [](const LinodeScanner& s) { return s.scan_buckets(); }},
};

// Steps 3 to 7 run the Linode check on the inner scanner and rename what it finds; an error
// passes on unchanged.
constexpr Step<AkamaiScanner> kAkamaiSteps[] = {
    {{"akamai_instance_idle", "Akamai {}: Scanning Instances..."},
     [](const AkamaiScanner& s) { return s.scan_instances(); }},
    {{"akamai_volume_orphan", "Akamai {}: Checking Volumes..."},
     [](const AkamaiScanner& s) { return s.scan_volumes(); }},
    {{"akamai_ip_unused", "Akamai {}: Checking Reserved IPs..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_ips()); }},
    {{"akamai_lb_idle", "Akamai {}: Checking NodeBalancers..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_nodebalancers()); }},
    {{"akamai_snapshot_old", "Akamai {}: Checking Snapshots..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_snapshots()); }},
    {{"akamai_instance_oversized", "Akamai {}: Finding Oversized Instances..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_oversized_instances()); }},
    {{"akamai_obj_unused", "Akamai {}: Checking Object Storage..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_buckets()); }},
};

constexpr Step<VultrScanner> kVultrSteps[] = {
    {{"vultr_vps_idle", "Vultr {}: Scanning Instances..."}, [](const VultrScanner& s) { return s.scan_instances(); }},
    {{"vultr_blk_unused", "Vultr {}: Checking Block Storage..."},
     [](const VultrScanner& s) { return s.scan_blocks(); }},
    {{"vultr_snap_old", "Vultr {}: Checking Snapshots..."}, [](const VultrScanner& s) { return s.scan_snapshots(); }},
    {{"vultr_ip_unused", "Vultr {}: Checking Reserved IPs..."},
     [](const VultrScanner& s) { return s.scan_reserved_ips(); }},
    {{"vultr_lb_idle", "Vultr {}: Checking Load Balancers..."},
     [](const VultrScanner& s) { return s.scan_load_balancers(); }},
    {{"vultr_obj_unused", "Vultr {}: Analyzing Object Storage..."},
     [](const VultrScanner& s) { return s.scan_object_storage(); }},
};

}  // namespace

std::span<const Step<DigitalOceanScanner>> digitalocean_steps() { return kDigitalOceanSteps; }
std::span<const Step<LinodeScanner>> linode_steps() { return kLinodeSteps; }
std::span<const Step<AkamaiScanner>> akamai_steps() { return kAkamaiSteps; }
std::span<const Step<VultrScanner>> vultr_steps() { return kVultrSteps; }

std::string scan_token(std::string_view provider_key, const std::string& credentials) {
  const auto* form = accounts::find_credential_form(provider_key);
  if (!form || form->fields.empty()) throw std::logic_error("no credential form for " + std::string(provider_key));
  return accounts::read_credentials(*form, credentials).get(form->fields.front().name);
}

net::ApiOptions scan_api_options(const ScannerInputs& inputs) {
  net::ApiOptions options;
  options.route = inputs.route;
  options.extra_ca_file = inputs.extra_ca_file;
  return options;
}

DigitalOceanScanner build_digitalocean(const ScannerInputs& inputs) {
  return DigitalOceanScanner(scan_token("digitalocean", inputs.credentials), scan_api_options(inputs));
}
LinodeScanner build_linode(const ScannerInputs& inputs) {
  return LinodeScanner(scan_token("linode", inputs.credentials), scan_api_options(inputs));
}
AkamaiScanner build_akamai(const ScannerInputs& inputs) {
  return AkamaiScanner(scan_token("akamai", inputs.credentials), scan_api_options(inputs));
}
VultrScanner build_vultr(const ScannerInputs& inputs) {
  return VultrScanner(scan_token("vultr", inputs.credentials), scan_api_options(inputs));
}

}  // namespace veydrin::scan
