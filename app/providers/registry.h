#pragma once
// Every provider description, and the tables the mechanisms read, built from them.
//
// How a provider joins: README.md beside this file, step by step. Nothing else changes: the
// tables below pick it up.
//   find_credential_form() the scan, the connection test and the cleanup (wiring.cpp,
//                          app/accounts/connection_check.cpp)
//   provider_label()      every message (provider_labels.h)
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
// The description of a provider key (exact, case-sensitive), or null.
const ProviderDescription* find_description(std::string_view key);
// The credential form of a provider key (exact, case-sensitive), or null: "aws" has its own
// rules and no form.
const accounts::ProviderCredentialForm* find_credential_form(std::string_view key);

// Provider key -> its saved-account scan, for every description with one.
const scan::ProviderScanTable& provider_scans();
// Provider key -> its connection probe, for every description with one.
const accounts::ProbeTable& connection_probes();
// Provider key -> its monitor form and live checks, for every description with both.
const monitor::MonitorProviderTable& monitor_providers();
// Finding provider text -> its cleanup and the kinds it takes, for every description with one; a
// provider with no row is not offered by the cleanup.
std::span<const cleanup::ProviderCleanupRow> provider_cleanups();

}  // namespace veydrin::providers
