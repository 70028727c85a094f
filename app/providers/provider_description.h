#pragma once
// Everything the program does with one provider, in one value: the key its saved accounts carry,
// its label, the provider text its findings carry, how the scan and the connection test read its
// credentials and how the monitor reads them, how a saved account becomes its scanner and which
// steps that scanner runs, the probe of the connection test, the live monitor checks and the
// cleanup of its findings. Each provider (or family of providers that share all of it) has its
// description in app/providers/<name>.cpp; registry.cpp lists them and builds the tables the
// mechanisms read.
//
// Layering: the parts are typed by the mechanisms that run them (accounts/credential_forms.h,
// scan/step_protocol.h, accounts/connection_probes.h, monitor/live_checks.h,
// cleanup/provider_cleanups.h). Those mechanisms sit in libraries below this one
// (veydrin_accounts, veydrin_scan_steps, veydrin_live_checks and the cleanup header) and are
// handed what they need (a label, a form) by their callers; the routines that read the tables
// (the scan, the connection test and account commands, the monitor run, the confirmed cleanup)
// sit in libraries above it and ask registry.h for their table. No library reaches back up.
#include <optional>
#include <string_view>

#include "app/accounts/connection_probes.h"
#include "app/accounts/credential_forms.h"
#include "app/cleanup/provider_cleanups.h"
#include "app/monitor/live_checks.h"
#include "app/scan/step_protocol.h"

namespace veydrin::providers {

struct ProviderDescription {
  std::string_view key;  // as saved accounts store it ("digitalocean"); the key of every table
  // As messages, progress texts and the monitor name it (provider_labels.h), byte for byte the
  // label table's; empty for a key the table has no row for, whose label is then made from the
  // key ("vultr" -> "Vultr").
  std::string_view label;
  // The provider text of its stored findings ("AWS", "Azure", "GCP", "System"), which the cleanup
  // table is keyed by; empty when its findings have no cleanup.
  std::string_view finding_provider = {};
  // How the scan and the connection test read a saved account's credential text, and the texts
  // the test answers. Empty: the provider has rules of its own ("aws") or no accounts.
  std::optional<accounts::ProviderCredentialForm> credential_form = {};
  // How the monitor reads the same text, and the members its scanner takes. Empty: the monitor
  // keeps only the account's row.
  std::optional<monitor::MonitorForm> monitor_form = {};
  // The scan of a saved account: makes the scanner from the credentials (by `credential_form`)
  // and runs its steps, whose rules it names in order. Empty: saved accounts of this key are not
  // scanned (AWS profiles have their own phase, which reads aws.h; its rules are named here).
  scan::ProviderScan scan = {};
  // The connection test's one cheap call over the credential fields. Empty: no probe.
  accounts::Probe probe = {};
  // The monitor's scanner over the values `monitor_form` read, and its live checks.
  monitor::LiveScannerBuilder monitor = {};
  // Deletes or releases one finding whose provider text is `finding_provider`, and the kinds it
  // takes (from the provider's check rows), which the window reads before the user confirms.
  cleanup::ProviderCleanup cleanup = nullptr;
  cleanup::OfferedKinds cleanup_kinds = {};
};

}  // namespace veydrin::providers
