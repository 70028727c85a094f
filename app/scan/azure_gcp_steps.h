#pragma once
// The steps of Azure and Google Cloud accounts, in order, and the builders that make each
// scanner from a saved account's credentials (read by the provider's credential form).
#include <span>

#include "app/scan/step_protocol.h"
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/gcp/gcp_scanner.h"

namespace veydrin::scan {

std::span<const Step<azure::AzureScanner>> azure_steps();
std::span<const Step<gcp::GcpScanner>> gcp_steps();

azure::AzureScanner build_azure(const ScannerInputs& inputs);
gcp::GcpScanner build_gcp(const ScannerInputs& inputs);

}  // namespace veydrin::scan
