#include "app/cleanup/confirm_cleanup.h"

#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

#include "app/base/store_access.h"
#include "app/base/telemetry.h"
#include "app/jobs/demo_data.h"
#include "app/providers/provider_labels.h"
#include "app/providers/registry.h"
#include "app/store/cleanup_history.h"
#include "app/store/scan_results.h"

namespace veydrin::cleanup {
namespace {

std::mutex installed_mutex;
CleanupEndpoints installed_endpoints;

constexpr std::size_t kListedPerOutcome = 10;

std::string describe(const WastedResource& finding) { return finding.resource_type + " " + finding.id; }

FindingOutcome not_offered(const WastedResource& finding) {
  return {
      finding.id, std::string(kNotOffered),
      "no cleanup here for this kind; remove it in the " + providers::provider_label(finding.provider) + " console"};
}

// "; {label}: a, b and 3 more" over the findings before the failed one whose outcome is
// `outcome`; empty when there are none, unless `always` ("none" then).
std::string listed(std::string_view label, std::string_view outcome, const std::vector<WastedResource>& resources,
                   const std::vector<FindingOutcome>& outcomes, bool always) {
  std::string names;
  std::size_t count = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i].outcome != outcome) continue;
    if (count++ >= kListedPerOutcome) continue;
    names += (names.empty() ? "" : ", ") + describe(resources[i]);
    if (outcome == kLeft) names += " (" + outcomes[i].reason + ")";
  }
  if (count == 0 && !always) return "";
  if (count == 0) names = "none";
  if (count > kListedPerOutcome) names += " and " + std::to_string(count - kListedPerOutcome) + " more";
  return "; " + std::string(label) + ": " + names;
}

// The failure's own text first, then which finding failed and what happened to those before it:
// the cleaned stay cleaned and recorded, the others were left alone, and the user needs to know
// where the list stopped.
std::string failure_text(const std::string& text, const WastedResource& failed,
                         const std::vector<WastedResource>& resources, const std::vector<FindingOutcome>& outcomes) {
  return text + " (while cleaning " + describe(failed) +
         listed("cleaned before it", kCleaned, resources, outcomes, true) +
         listed("left before it", kLeft, resources, outcomes, false) +
         listed("not offered before it", kNotOffered, resources, outcomes, false) + ")";
}

}  // namespace

CleanupAnswer::CleanupAnswer(const store::DashboardStats& stats, std::vector<FindingOutcome> outcomes)
    : total_savings(stats.total_savings),
      wasted_resource_count(stats.wasted_resource_count),
      cleanup_count(stats.cleanup_count),
      history(stats.history),
      outcomes(std::move(outcomes)) {}

store::DashboardStats demo_cleanup_stats(const std::vector<WastedResource>& resources) {
  std::set<std::string, std::less<>> selected;
  for (const auto& finding : resources) selected.insert(finding.id);
  double kept_total = 0;
  std::int64_t kept = 0;
  for (const auto& finding : jobs::generate_demo_data()) {
    if (selected.contains(finding.id)) continue;
    kept_total += finding.estimated_monthly_cost;
    ++kept;
  }
  store::DashboardStats stats = jobs::generate_demo_stats();
  stats.total_savings = std::round(kept_total * 100) / 100;  // half away from zero
  stats.wasted_resource_count = kept;
  stats.cleanup_count += static_cast<std::int64_t>(resources.size());
  return stats;
}

CleanupAnswer confirm_cleanup(const base::AppHandle& app, const std::vector<WastedResource>& resources, bool demo_mode,
                              const CleanupEndpoints& endpoints) {
  return confirm_cleanup(app, resources, demo_mode, endpoints, providers::provider_cleanups());
}

CleanupAnswer confirm_cleanup(const base::AppHandle& app, const std::vector<WastedResource>& resources, bool demo_mode,
                              const CleanupEndpoints& endpoints, std::span<const ProviderCleanupRow> rows) {
  const store::StorePool pool = base::open_store(app.state()->db_path);  // opened in demonstration mode too
  std::vector<FindingOutcome> outcomes;
  outcomes.reserve(resources.size());
  if (demo_mode) {
    // The demonstration counts every given finding as cleaned.
    for (const WastedResource& finding : resources) outcomes.push_back({finding.id, std::string(kCleaned), ""});
    return {demo_cleanup_stats(resources), std::move(outcomes)};
  }

  const std::vector<store::CloudProfile> accounts = store::list_cloud_profiles(pool);
  const jobs::AttributionMap attribution = jobs::extract_scan_meta_attribution(store::latest_completed_scan_meta(pool));
  env::Environment& environment = endpoints.environment ? *endpoints.environment : env::process_environment();
  const CleanupContext context{pool, accounts, attribution, environment, endpoints};

  for (const WastedResource& finding : resources) {
    const ProviderCleanupRow* row = find_provider_cleanup(rows, finding.provider);
    std::optional<CleanupResult> result;
    try {
      if (row) result = row->clean(context, finding);
      if (result && result->cleaned)
        store::record_cleanup(pool, finding.id, finding.resource_type, finding.estimated_monthly_cost,
                              finding.account_id);
    } catch (const std::exception& e) {
      throw std::runtime_error(failure_text(e.what(), finding, resources, outcomes));
    }
    if (!result) {
      outcomes.push_back(not_offered(finding));
      continue;
    }
    if (!result->cleaned) {
      outcomes.push_back({finding.id, std::string(kLeft), std::move(result->reason)});
      continue;
    }
    outcomes.push_back({finding.id, std::string(kCleaned), ""});
    base::report_telemetry(
        pool, "app_cleanup",
        {{"provider", finding.provider}, {"type", finding.resource_type}, {"saved", finding.estimated_monthly_cost}});
  }
  return {store::get_stats(pool), std::move(outcomes)};
}

CleanupAnswer confirm_cleanup_body(const base::AppHandle& app, std::vector<WastedResource> resources, bool demo_mode) {
  CleanupEndpoints endpoints;
  {
    std::lock_guard lock(installed_mutex);
    endpoints = installed_endpoints;
  }
  return confirm_cleanup(app, resources, demo_mode, endpoints);
}

void install_cleanup_endpoints(CleanupEndpoints endpoints) {
  std::lock_guard lock(installed_mutex);
  installed_endpoints = std::move(endpoints);
}

std::vector<CleanupOffer> get_cleanup_offers_body(const base::AppHandle&) {
  std::vector<CleanupOffer> offers;
  for (const ProviderCleanupRow& row : providers::provider_cleanups()) {
    const std::string provider(row.provider);
    if (row.offered.every_kind) offers.push_back({provider, std::nullopt});
    for (std::string_view kind : row.offered.resource_types) offers.push_back({provider, std::string(kind)});
  }
  return offers;
}

}  // namespace veydrin::cleanup
