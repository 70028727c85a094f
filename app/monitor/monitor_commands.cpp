/*
 * Connects the monitor's callers to collection, to the stored rows and to the sample rows. A
 * collection command takes its test addresses and extra CA from the outside settings, while the
 * refresh after a scan receives them from its caller. Reading rows starts no collection.
 */
#include "app/monitor/monitor_commands.h"

#include "app/base/outside_endpoints.h"
#include "app/base/startup_log.h"
#include "app/monitor/demo_metrics.h"
#include "app/monitor/monitor_storage.h"
#include "app/store/unix_time.h"
#include "app/store_commands/store_command.h"

namespace veydrin::monitor {

std::vector<store::MonitorMetric> collect_metrics_body(const base::AppHandle& app,
                                                       std::optional<std::string> aws_profile,
                                                       std::optional<std::string> aws_region) {
  auto outside = base::outside_endpoints();
  MonitorEndpoints endpoints;
  endpoints.extra_ca_file = std::move(outside.extra_ca_file);
  endpoints.endpoints = std::move(outside.endpoints);
  return collect_metrics(app, aws_profile, aws_region, endpoints);
}

// One timestamp serves the whole batch, so the sample rows all appear equally recent.
std::vector<store::MonitorMetric> demo_monitor_rows(std::int64_t now) {
  std::vector<store::MonitorMetric> rows;
  for (auto& metric : generate_demo_metrics())
    rows.push_back(monitor_row_of(std::move(metric), now, "demo", std::nullopt));
  return rows;
}

std::vector<store::MonitorMetric> get_resource_metrics_body(const base::AppHandle& app, bool demo_mode) {
  if (demo_mode) return demo_monitor_rows(store::unix_now());
  return store_commands::with_store(app, [](const store::StorePool& pool) { return get_all_metrics(pool); });
}

void start_post_scan_refresh(const base::AppHandle& app, MonitorEndpoints endpoints) {
  // The endpoints are moved into the task because this function returns before the run ends; the
  // handle is only referenced. The collected rows are not used here, and a failure can only be
  // logged, as no caller is waiting.
  app.runtime().spawn_scan([&app, endpoints = std::move(endpoints)] {
    try {
      collect_metrics(app, std::nullopt, std::nullopt, endpoints);
    } catch (const std::exception& e) {
      report_error_line(endpoints, "Post-scan monitor collection failed: " + base::escape_log_message(e.what()) + "\n");
    }
  });
}

}  // namespace veydrin::monitor
