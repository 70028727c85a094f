#pragma once
// Every provider description, and the four tables the mechanisms read, built from them.
//
// How a provider joins: write its description in app/providers/<name>.cpp (key, label, finding
// provider text, scan, probe, monitor, cleanup; shared wiring comes from wiring.h, never copied),
// add its describe_<name>() to the list in registry.cpp and its file to CMakeLists.txt. Its
// credential form goes in app/accounts/credential_forms.cpp, which the account commands read
// below this library. Nothing else changes: the tables below pick it up.
//   provider_scans()      the scan's saved accounts (app/scan/saved_account_scan.cpp)
//   connection_probes()   the connection test (app/accounts/connection_check.cpp)
//   monitor_providers()   the monitor's live checks (app/monitor/collect_metrics.cpp)
//   provider_cleanups()   the confirmed cleanup (app/cleanup/confirm_cleanup.cpp)
#include <span>
#include <string_view>
#include <vector>

#include "app/providers/provider_description.h"

namespace veydrin::providers {

// Every description, each key once.
const std::vector<ProviderDescription>& provider_descriptions();

// Provider key -> its saved-account scan, for every description with one.
const scan::ProviderScanTable& provider_scans();
// Provider key -> its connection probe, for every description with one.
const accounts::ProbeTable& connection_probes();
// Provider key -> its live checks, for every description with them.
const monitor::MonitorProviderTable& monitor_providers();
// Finding provider text -> its cleanup, for every description with one; a provider with no row
// is skipped by the cleanup.
std::span<const cleanup::ProviderCleanupRow> provider_cleanups();
// The row for a provider text (exact), or null.
const cleanup::ProviderCleanupRow* find_provider_cleanup(std::string_view provider);

}  // namespace veydrin::providers
