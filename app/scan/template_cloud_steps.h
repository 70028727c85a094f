#pragma once
// The steps of the clouds on the shared REST template (Civo, Gcore, UpCloud, Leaseweb, Contabo,
// Equinix Metal, OpenStack, Rackspace): stopped instances, unattached volumes, unassigned
// addresses and old snapshots, in that order, from a scanner built from the account's texts.
#include <span>
#include <string_view>

#include "app/scan/step_protocol.h"
#include "core/providers/rest_template/template_scanner.h"

namespace veydrin::scan {

// The member's four steps; empty for a key the template does not serve.
std::span<const Step<rest_template::TemplateScanner>> template_cloud_steps(std::string_view provider_key);

// The member's scanner from the saved account: a JSON object's text members, or a bare token
// (UpCloud: "user:password"); the account's route and the test's CA.
rest_template::TemplateScanner build_template_scanner(std::string_view provider_key, const ScannerInputs& inputs);

// Builds the scanner, then runs the member's steps.
ProviderScan template_cloud_scan(std::string_view provider_key);

}  // namespace veydrin::scan
