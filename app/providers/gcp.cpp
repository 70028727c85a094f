// Google Cloud: a saved account's service account key; its scan steps (idle machines through
// the recommender, location by location), the connection test's address listing, the monitor's
// disks and idle machines, and the "GCP" cleanup.
#include <array>

#include "app/base/summarize_error_text.h"
#include "app/jobs/check_failure_records.h"
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "app/scan/scan_state.h"
#include "core/providers/gcp/gcp_check_table.h"

namespace veydrin::providers {
namespace {

using cleanup::CleanupContext;
using gcp::GcpScanner;
using scan::AccountRun;
using scan::ScanState;

// Idle machines: the location list, then one recommendation call per location, counted and
// reported as one check. Findings of the locations that answered stay even when others fail.
void run_idle_vm_step(AccountRun& account, const scan::Step<GcpScanner>& step, const GcpScanner& scanner) {
  ScanState& scan = account.scan;
  if (!scan::rule_enabled(account.rules, step.rule_id)) return;
  scan.announce(accounts::fill_placeholder(step.texts.progress, account.account_name));
  scan.totals.attempted += 1;
  jobs::FailureContext context{account.provider_key, account.provider_label, account.account_name, "vm_idle_regions",
                               "compute/zones:list", account.proxy.mode,     account.proxy.url};
  std::vector<std::string> locations;
  try {
    locations = scanner.list_idle_vm_recommendation_zones();
  } catch (const std::exception& e) {
    scan.totals.failed += 1;
    scan.totals.check_failures.push_back(
        jobs::unrun_failure(account.provider_key, account.account_name, std::string(step.rule_id), e.what()));
    jobs::record_scan_rule_failure(e.what(), context, scan.failure_sink());
    return;
  }
  std::vector<std::string> failures;
  for (const auto& location : locations) {
    try {
      auto result = scanner.scan_idle_vm_recommendations(location);
      scan.totals.findings.insert(scan.totals.findings.end(), std::make_move_iterator(result.found.begin()),
                                  std::make_move_iterator(result.found.end()));
      if (!result.unjudged.empty()) failures.push_back(location + ": " + unjudged_text(result.unjudged));
    } catch (const std::exception& e) {
      failures.push_back(location + ": " + e.what());
    }
  }
  if (failures.empty()) {
    scan.totals.succeeded += 1;
    return;
  }
  scan.totals.failed += 1;
  std::string joined;
  for (const auto& failure : failures) joined += (joined.empty() ? "" : " | ") + failure;
  std::string message = "idle VM recommendations failed in " + std::to_string(failures.size()) +
                        " region(s): " + base::summarize_error_text(joined, 700);
  scan.totals.check_failures.push_back(
      jobs::unrun_failure(account.provider_key, account.account_name, std::string(step.rule_id), message));
  context.res_type = "vm_idle";
  context.api = "recommender/idleVmRecommendations:list";
  jobs::record_scan_rule_failure(message, context, scan.failure_sink());
}

constexpr auto kGcpSteps =
    scan::steps_of<gcp::kChecks>(std::array{scan::WholeRunStep<GcpScanner>{"gcp_vm_idle", run_idle_vm_step}});

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
GcpScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return GcpScanner(
      {fields.get("project_id"), fields.get("private_key"), fields.get("client_email"), fields.get("token_uri")},
      with_account(gcp::GcpSettings::with_endpoints(context.endpoints), context));
}

// Disks, then one recommendation call per location; a refused location list ends the sequence
// after the disks, and a refused location costs only its own rows.
monitor::LiveScanner gcp_live_checks(const std::vector<std::string>& values, const monitor::LiveCheckContext& c) {
  auto scanner = std::make_shared<const GcpScanner>(
      GcpScanner::from_json(values.at(0), with_account(gcp::GcpSettings::with_endpoints(c.endpoints), c)));
  return [scanner](monitor::LiveCheckRun& run) {
    run.check([&] { return scanner->scan_disks().found; });
    for (const auto& location : scanner->list_idle_vm_recommendation_zones())
      run.check([&] { return scanner->scan_idle_vm_recommendations(location).found; });
  };
}

// The operation the check rows name for the finding's kind (gcp_cleanups.h), in the project that
// found it and through that account's proxy route; other kinds are not offered.
std::optional<CleanupResult> clean_gcp_finding(const CleanupContext& context, const WastedResource& finding) {
  const auto* operation = cleanup_operation_of(gcp::kChecks, finding.resource_type);
  if (!operation) return std::nullopt;
  const auto [fields, route] = attributed_account(context, "gcp", finding);
  GcpScanner scanner(
      {fields.get("project_id"), fields.get("private_key"), fields.get("client_email"), fields.get("token_uri")},
      routed(gcp::GcpSettings::with_endpoints(context.endpoints.endpoints), route, context.endpoints.extra_ca_file));
  return operation->clean(scanner, finding);
}

}  // namespace

ProviderDescription describe_gcp() {
  return {.key = "gcp",
          .label = "Google Cloud (GCP)",
          .finding_provider = "GCP",
          .credential_form = CredentialForm{Reading::typed_record,
                                            {{"project_id"}, {"private_key"}, {"client_email"}, {"token_uri"}},
                                            Fallback::none,
                                            "GCP Connection Successful!",
                                            "GCP Auth Failed: {}",
                                            "Invalid GCP JSON Key"},
          .monitor_form = MonitorForm{MonitorReading::key_file, {}},
          .scan = form_scan("gcp", &make_scanner<scan::ScannerInputs>, kGcpSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &GcpScanner::scan_addresses),
          .monitor = gcp_live_checks,
          .cleanup = clean_gcp_finding,
          .cleanup_kinds = {cleanup_kinds_of(gcp::kChecks)}};
}

}  // namespace veydrin::providers
