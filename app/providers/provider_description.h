#pragma once
// Everything the program does with one provider, in one value: the key its saved accounts carry,
// its label, the provider text its findings carry, how a saved account becomes its scanner and
// which steps that scanner runs, the probe of the connection test, the live monitor checks and
// the cleanup of its findings. Each provider (or family of providers that share all of it) has
// its description in app/providers/<name>.cpp; registry.cpp lists them and builds the four
// tables the mechanisms read.
//
// Layering: the parts are typed by the mechanisms that run them (scan/step_protocol.h,
// accounts/connection_probes.h, monitor/live_checks.h, cleanup/provider_cleanups.h). Those
// mechanisms sit in libraries below this one (veydrin_scan_steps, veydrin_accounts,
// veydrin_live_checks and the cleanup header); the routines that read the tables (the scan, the
// connection test and account commands, the monitor run, the confirmed cleanup) sit in
// libraries above it and ask registry.h for their table. No library reaches back up.
#include <optional>
#include <string_view>

#include "app/accounts/connection_probes.h"
#include "app/cleanup/provider_cleanups.h"
#include "app/monitor/live_checks.h"
#include "app/scan/step_protocol.h"

namespace veydrin::providers {

struct ProviderDescription {
  std::string_view key;    // as saved accounts store it ("digitalocean"); the key of every table
  std::string_view label;  // as messages and progress texts name it
  // The provider text of its stored findings ("AWS", "Azure", "GCP", "System"), which the cleanup
  // table is keyed by; empty when its findings have no cleanup.
  std::string_view finding_provider = {};
  // The scan of a saved account: makes the scanner from the credentials (by the provider's form
  // in accounts/credential_forms.cpp) and runs its steps. Empty: saved accounts of this key are
  // not scanned (AWS profiles have their own phase, which reads aws.h).
  scan::ProviderScan scan = {};
  // The connection test's one cheap call over the credential fields. Empty: no probe.
  accounts::Probe probe = {};
  // The monitor's live checks of a connected saved account.
  std::optional<monitor::MonitorProvider> monitor = {};
  // Deletes or releases one finding whose provider text is `finding_provider`.
  cleanup::ProviderCleanup cleanup = nullptr;
};

}  // namespace veydrin::providers
