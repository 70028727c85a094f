#pragma once
// The wiring every provider description shares, written once: how a saved account's texts and
// the running context (route, test CA, test addresses, the connection test's deadline) reach a
// scanner's settings, and the few shapes several providers' parts take.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/accounts/connection_probes.h"
#include "app/accounts/credential_forms.h"
#include "app/cleanup/provider_cleanups.h"
#include "app/monitor/live_checks.h"
#include "app/scan/step_protocol.h"
#include "core/json/value.h"
#include "core/net/bearer_api.h"

namespace veydrin::providers {

// ---- Settings -----------------------------------------------------------------------------

// The account's route and the test's CA on a scanner's settings; the signed-API clouds keep the
// CA in their client settings.
template <class Settings>
Settings routed(Settings settings, const net::Route& route, const std::string& extra_ca_file) {
  settings.route = route;
  if constexpr (requires { settings.client.extra_ca_file; })
    settings.client.extra_ca_file = extra_ca_file;
  else
    settings.extra_ca_file = extra_ca_file;
  return settings;
}

// The account's look-back, for a scanner whose settings take one (its bucket checks leave a
// bucket made within it alone).
template <class Settings>
Settings with_look_back(Settings settings, const ScanPolicy& policy) {
  if constexpr (requires { settings.lookback_days; }) settings.lookback_days = policy.lookback_days;
  return settings;
}

// A scan's settings: the account's route, its look-back and the test's CA.
template <class Settings>
Settings with_account(Settings settings, const scan::ScannerInputs& inputs) {
  return with_look_back(routed(std::move(settings), inputs.route, inputs.extra_ca_file), inputs.policy);
}

// A probe's settings: as a scan's, with limits that end by the connection test's deadline.
template <class Settings>
Settings with_account(Settings settings, const accounts::ProbeContext& context) {
  settings = routed(std::move(settings), context.route, context.extra_ca_file);
  settings.limits.connect = context.limit(settings.limits.connect);
  settings.limits.total = context.limit(settings.limits.total);
  return settings;
}

// The monitor's settings: the account's route, the run's look-back and the test's CA.
template <class Settings>
Settings with_account(Settings settings, const monitor::LiveCheckContext& context) {
  return with_look_back(routed(std::move(settings), context.route, context.extra_ca_file), context.policy);
}

// How a REST cloud reaches its API: its own address unless the endpoint map (tests) names
// another for the provider's "api" service; the monitor gets the address in its context.
net::ApiOptions api_options(std::string_view provider_key, const scan::ScannerInputs& inputs);
net::ApiOptions api_options(std::string_view provider_key, const accounts::ProbeContext& context);
net::ApiOptions api_options(const monitor::LiveCheckContext& context);

// A scanner whose settings come from the endpoint map (tests), then the account's context.
template <class Scanner, class Context>
auto endpoint_settings(const Context& context) {
  return with_account(Scanner::settings_with_endpoints(context.endpoints), context);
}

// ---- Credentials --------------------------------------------------------------------------

// The names a description's two forms are written with.
using CredentialForm = accounts::ProviderCredentialForm;
using Reading = accounts::CredentialReading;
using Fallback = accounts::TokenFallback;
using MonitorForm = monitor::MonitorForm;
using MonitorReading = monitor::CredentialForm;

// The saved account's fields by its provider's form; throws the form's invalid text for
// credentials it cannot read (the credential check has refused such an account before any step).
accounts::CredentialFields scan_credentials(std::string_view provider_key, const std::string& credentials);
// The first field of the provider's form: the token of a REST cloud, read as the connection test
// reads it, so scan and test agree.
std::string scan_token(std::string_view provider_key, const std::string& credentials);

// The member when it is a JSON text, else the fallback (also for a value that is no object).
std::string json_text(const json::Value& value, std::string_view name, std::string_view fallback = {});

// ---- Scan ---------------------------------------------------------------------------------

// A scan that reads the account's fields by the provider's form, makes the scanner from them and
// runs the steps; unreadable credentials throw the form's text before any step. The step table
// names the scanner: a provider file's `make_scanner` may be one of several templates of that
// name in one translation unit.
template <class Scanner, std::size_t N>
scan::ProviderScan form_scan(std::string_view provider_key,
                             Scanner (*make)(const accounts::CredentialFields&, const scan::ScannerInputs&),
                             const std::array<scan::Step<Scanner>, N>& step_table) {
  const std::span<const scan::Step<Scanner>> steps(step_table);
  return {[provider_key, make, steps](scan::AccountRun& account, const scan::ScannerInputs& inputs) {
            const Scanner scanner = make(scan_credentials(provider_key, inputs.credentials), inputs);
            scan::run_steps(account, steps, scanner);
          },
          scan::step_rule_ids(steps)};
}

// A scan whose credentials must be a JSON text: credentials that are not JSON make no scanner,
// run no step and count nothing; the builder takes the members it wants with json_text.
template <class Scanner, std::size_t N>
scan::ProviderScan json_scan(Scanner (*build)(const json::Value&, const scan::ScannerInputs&),
                             const std::array<scan::Step<Scanner>, N>& step_table) {
  const std::span<const scan::Step<Scanner>> steps(step_table);
  return {[build, steps](scan::AccountRun& account, const scan::ScannerInputs& inputs) {
            std::optional<json::Value> credentials;
            try {
              credentials = json::parse(inputs.credentials);
            } catch (const std::exception&) {
              return;
            }
            const Scanner scanner = build(*credentials, inputs);
            scan::run_steps(account, steps, scanner);
          },
          scan::step_rule_ids(steps)};
}

// ---- Connection probe ---------------------------------------------------------------------

// A probe that makes the scanner from the fields and runs one of its calls; `detail` says
// whether the call's answer is the success text's detail.
template <class Scanner, class Result>
accounts::Probe call_probe(Scanner (*make)(const accounts::CredentialFields&, const accounts::ProbeContext&),
                           Result (Scanner::*call)() const) {
  return [make, call](const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
    const Scanner scanner = make(fields, context);
    if constexpr (std::is_same_v<Result, std::string>)
      return (scanner.*call)();
    else {
      (scanner.*call)();
      return std::string();
    }
  };
}

// ---- Monitor ------------------------------------------------------------------------------

// The scanner kept for the account's checks, which run in the order given. The monitor keeps a
// check's findings alone: what it could not judge is left out, and a check that throws adds
// nothing (monitor::LiveCheckRun).
template <class Scanner>
monitor::LiveScanner checks_of(std::shared_ptr<const Scanner> scanner, std::vector<MemberCheck<Scanner>> checks) {
  return [scanner, checks = std::move(checks)](monitor::LiveCheckRun& run) {
    for (const auto& check : checks) run.check([&] { return std::invoke(check, *scanner).found; });
  };
}

// A scanner built from the `N` values its monitor form read, in order, then the settings
// `settings_of` makes from the context (by default the REST API options); its two checks.
template <class Scanner, std::size_t N, class Settings = net::ApiOptions>
monitor::LiveScannerBuilder live_checks(MemberCheck<Scanner> first, MemberCheck<Scanner> second,
                                        Settings (*settings_of)(const monitor::LiveCheckContext&) = &api_options) {
  return [first, second, settings_of](const std::vector<std::string>& values, const monitor::LiveCheckContext& c) {
    if (values.size() != N) throw std::logic_error("the monitor form does not give the scanner's members");
    auto scanner = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::make_shared<const Scanner>(values[I]..., settings_of(c));
    }
    (std::make_index_sequence<N>{});
    return checks_of<Scanner>(std::move(scanner), {first, second});
  };
}

// A signed-API cloud: its settings from the endpoint map.
template <class Scanner, std::size_t N>
monitor::LiveScannerBuilder signed_live_checks(MemberCheck<Scanner> first, MemberCheck<Scanner> second) {
  return live_checks<Scanner, N>(first, second, &endpoint_settings<Scanner, monitor::LiveCheckContext>);
}

// ---- Clouds signed with an access key, a secret key and a region --------------------------
// (Baidu AI Cloud, Volcengine, Tianyi Cloud: the same three fields, by each one's form.)

template <class Scanner, class Context>
Scanner key_pair_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return Scanner(fields.get("access_key"), fields.get("secret_key"), fields.get("region"),
                 endpoint_settings<Scanner>(context));
}

// ---- Cleanup ------------------------------------------------------------------------------

// The account a finding is cleaned up in: the one the finding names; for a finding stored
// before findings named their account, the newest completed scan's attribution (nothing when it
// names none). That map kept only the last account of each key, so such a finding is refused,
// "Scan again: more than one account could hold this resource.", where more than one of the
// user's accounts of the provider (its saved accounts; for "aws" the profiles of the AWS files
// the context's environment points at) could hold a resource of that name.
std::optional<jobs::ScanFindingAttribution> finding_account(const cleanup::CleanupContext& context,
                                                            std::string_view provider_key,
                                                            const WastedResource& finding);

// The saved account that found a finding (finding_account): its fields and its proxy route,
// resolved as a scan resolves them, so the delete goes where the finding is.
struct CleanupAccount {
  accounts::CredentialFields fields;
  net::Route route;
};

// Throws a text naming the finding's account when none is known, when that account
// is no longer saved under the provider, or when its credentials or its proxy cannot be read: a
// finding is never deleted through another account or around its proxy.
CleanupAccount attributed_account(const cleanup::CleanupContext& context, std::string_view provider_key,
                                  const WastedResource& finding);

}  // namespace veydrin::providers
