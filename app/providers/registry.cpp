#include "app/providers/registry.h"

#include <stdexcept>
#include <string>

#include "app/providers/s3_compatible.h"
#include "app/providers/template_clouds.h"

namespace veydrin::providers {

// One line per provider (a family adds all its members), in the order their descriptions are read.
ProviderDescription describe_aws();
ProviderDescription describe_azure();
ProviderDescription describe_gcp();
ProviderDescription describe_alibaba();
ProviderDescription describe_tencent();
ProviderDescription describe_huawei();
ProviderDescription describe_baidu();
ProviderDescription describe_volcengine();
ProviderDescription describe_tianyi();
ProviderDescription describe_digitalocean();
ProviderDescription describe_linode();
ProviderDescription describe_akamai();
ProviderDescription describe_vultr();
ProviderDescription describe_hetzner();
ProviderDescription describe_scaleway();
ProviderDescription describe_ionos();
ProviderDescription describe_exoscale();
ProviderDescription describe_ovh();
ProviderDescription describe_ibm();
ProviderDescription describe_oracle();
ProviderDescription describe_cloudflare();
ProviderDescription describe_system();

namespace {

std::vector<ProviderDescription> all_descriptions() {
  std::vector<ProviderDescription> all = {
      describe_aws(),        describe_azure(),    describe_gcp(),        describe_alibaba(), describe_tencent(),
      describe_huawei(),     describe_baidu(),    describe_volcengine(), describe_tianyi(),  describe_digitalocean(),
      describe_linode(),     describe_akamai(),   describe_vultr(),      describe_hetzner(), describe_scaleway(),
      describe_ionos(),      describe_exoscale(), describe_ovh(),        describe_ibm(),     describe_oracle(),
      describe_cloudflare(),
  };
  for (auto family : {describe_template_clouds, describe_s3_compatible_stores})
    for (auto& description : family()) all.push_back(std::move(description));
  all.push_back(describe_system());
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (all[i].key == all[j].key ||
          (!all[i].finding_provider.empty() && all[i].finding_provider == all[j].finding_provider))
        throw std::logic_error("provider described twice: " + std::string(all[i].key));
  return all;
}

}  // namespace

// The descriptions and the tables built from them are never destroyed: a connection test
// abandoned at its limit, or a scan still running, may read them while the program exits.
const std::vector<ProviderDescription>& provider_descriptions() {
  static const auto& all = *new std::vector<ProviderDescription>(all_descriptions());
  return all;
}

const ProviderDescription* find_description(std::string_view key) {
  for (const auto& d : provider_descriptions())
    if (d.key == key) return &d;
  return nullptr;
}

const accounts::ProviderCredentialForm* find_credential_form(std::string_view key) {
  const ProviderDescription* d = find_description(key);
  return d && d->credential_form ? &*d->credential_form : nullptr;
}

const scan::ProviderScanTable& provider_scans() {
  static const auto& table = *new scan::ProviderScanTable([] {
    scan::ProviderScanTable t;
    for (const auto& d : provider_descriptions())
      if (d.scan) t.emplace(d.key, d.scan);
    return t;
  }());
  return table;
}

const accounts::ProbeTable& connection_probes() {
  static const auto& table = *new accounts::ProbeTable([] {
    accounts::ProbeTable t;
    for (const auto& d : provider_descriptions())
      if (d.probe) t.emplace(d.key, d.probe);
    return t;
  }());
  return table;
}

const monitor::MonitorProviderTable& monitor_providers() {
  static const auto& table = *new monitor::MonitorProviderTable([] {
    monitor::MonitorProviderTable t;
    for (const auto& d : provider_descriptions())
      if (d.monitor_form && d.monitor)
        t.emplace(d.key, monitor::MonitorProvider{d.monitor_form->form, d.monitor_form->members, d.monitor});
    return t;
  }());
  return table;
}

std::span<const cleanup::ProviderCleanupRow> provider_cleanups() {
  static const auto& table = *new std::vector<cleanup::ProviderCleanupRow>([] {
    std::vector<cleanup::ProviderCleanupRow> t;
    for (const auto& d : provider_descriptions())
      if (d.cleanup) t.push_back({d.finding_provider, d.cleanup, d.cleanup_kinds});
    return t;
  }());
  return table;
}

}  // namespace veydrin::providers
