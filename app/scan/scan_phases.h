#pragma once
// The phases of run_scan after its setup, in the order it runs them. Each reads the scan state
// and adds to it; only completion can end the scan with an error.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/scan/scan_state.h"

namespace veydrin::scan {

// The failure of an account or inspection whose scanning is not built yet.
inline constexpr const char* kScanningNotAvailable = "scanning this provider is not available in this build yet";

// The Kubernetes cluster and the GPU hosts, when the scan asks for them: one check each.
void scan_local_inspections(ScanState& scan);
// Every AWS profile of the list, with its steps.
void scan_aws_profiles(ScanState& scan);
// Every selected saved account: pre-check, proxy, provider steps.
void scan_saved_accounts(ScanState& scan);

// What completion hands to the notifications and the usage events.
struct CompletedScan {
  std::string scan_id;  // "scan-history-{id}", or "scan-{unix seconds}" without a history row
  double total_savings = 0;
};
// Handled filter, whole-scan failures, scan_meta, history and findings, audit and log lines.
// Throws std::runtime_error with the scan's error text.
CompletedScan complete_scan(ScanState& scan);

// The scan's summary stored with its history row: compact JSON, keys in byte order.
std::string build_scan_meta(const ScanState& scan, const std::map<std::string, std::uint64_t>& error_buckets);

}  // namespace veydrin::scan
