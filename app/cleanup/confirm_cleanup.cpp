#include "app/cleanup/confirm_cleanup.h"

#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

#include "app/base/store_access.h"
#include "app/base/telemetry.h"
#include "app/jobs/demo_data.h"
#include "app/providers/registry.h"
#include "app/store/cleanup_history.h"
#include "app/store/scan_results.h"

namespace veydrin::cleanup {
namespace {

std::mutex installed_mutex;
CleanupEndpoints installed_endpoints;

constexpr std::size_t kListedCleaned = 10;

std::string describe(const WastedResource& finding) { return finding.resource_type + " " + finding.id; }

// The failure's own text first, then which finding failed and which were cleaned before it:
// those stay cleaned and recorded, and the user needs to know where the list stopped.
std::string failure_text(const std::string& text, const WastedResource& failed,
                         const std::vector<const WastedResource*>& cleaned) {
  std::string out = text + " (while cleaning " + describe(failed) + "; cleaned before it: ";
  if (cleaned.empty()) return out + "none)";
  for (std::size_t i = 0; i < cleaned.size() && i < kListedCleaned; ++i) out += (i ? ", " : "") + describe(*cleaned[i]);
  if (cleaned.size() > kListedCleaned) out += " and " + std::to_string(cleaned.size() - kListedCleaned) + " more";
  return out + ")";
}

}  // namespace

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

store::DashboardStats confirm_cleanup(const base::AppHandle& app, const std::vector<WastedResource>& resources,
                                      bool demo_mode, const CleanupEndpoints& endpoints) {
  const store::StorePool pool = base::open_store(app.state()->db_path);  // opened in demonstration mode too
  if (demo_mode) return demo_cleanup_stats(resources);

  const std::vector<store::CloudProfile> accounts = store::list_cloud_profiles(pool);
  const jobs::AttributionMap attribution = jobs::extract_scan_meta_attribution(store::latest_completed_scan_meta(pool));
  env::Environment& environment = endpoints.environment ? *endpoints.environment : env::process_environment();
  const CleanupContext context{pool, accounts, attribution, environment, endpoints};

  std::vector<const WastedResource*> cleaned;
  for (const WastedResource& finding : resources) {
    const ProviderCleanupRow* row = providers::find_provider_cleanup(finding.provider);
    if (!row) continue;
    try {
      if (row->clean(context, finding) == CleanupOutcome::skipped) continue;
      store::record_cleanup(pool, finding.id, finding.resource_type, finding.estimated_monthly_cost,
                            finding.account_id);
    } catch (const std::exception& e) {
      throw std::runtime_error(failure_text(e.what(), finding, cleaned));
    }
    cleaned.push_back(&finding);
    base::report_telemetry(
        pool, "app_cleanup",
        {{"provider", finding.provider}, {"type", finding.resource_type}, {"saved", finding.estimated_monthly_cost}});
  }
  return store::get_stats(pool);
}

store::DashboardStats confirm_cleanup_body(const base::AppHandle& app, std::vector<WastedResource> resources,
                                           bool demo_mode) {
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

}  // namespace veydrin::cleanup
