#pragma once
// The steps of DigitalOcean, Linode, Akamai and Vultr accounts, in order, and the builders that
// make each scanner from a saved account. The token is read from the stored credentials as the
// connection test reads it: a JSON-stored token reaches the API as the token, a bare one as is.
#include <span>
#include <string>
#include <string_view>

#include "app/scan/step_protocol.h"
#include "core/providers/akamai/akamai_scanner.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"
#include "core/providers/linode/linode_scanner.h"
#include "core/providers/vultr/vultr_scanner.h"

namespace veydrin::scan {

std::span<const Step<digitalocean::DigitalOceanScanner>> digitalocean_steps();
std::span<const Step<linode::LinodeScanner>> linode_steps();
std::span<const Step<akamai::AkamaiScanner>> akamai_steps();
std::span<const Step<vultr::VultrScanner>> vultr_steps();

// The token of a REST cloud account by its provider's credential form; throws the form's
// invalid text for credentials it cannot read.
std::string scan_token(std::string_view provider_key, const std::string& credentials);
// The account's route and the test's CA; the provider's own API address.
net::ApiOptions scan_api_options(const ScannerInputs& inputs);

digitalocean::DigitalOceanScanner build_digitalocean(const ScannerInputs& inputs);
linode::LinodeScanner build_linode(const ScannerInputs& inputs);
akamai::AkamaiScanner build_akamai(const ScannerInputs& inputs);
vultr::VultrScanner build_vultr(const ScannerInputs& inputs);

}  // namespace veydrin::scan
