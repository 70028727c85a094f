#pragma once
// The monitor's two tables: `resource_metrics`, the rows of the last collection run that had
// any, and `resource_metrics_history`, every stored row of every run, for the trend line.
#include <cstdint>
#include <vector>

#include "app/store/monitor_records.h"
#include "app/store/store_pool.h"

namespace veydrin::monitor {

// Replaces `resource_metrics` with the rows and appends them to the history, in one transaction,
// both stamped with the store time (`now`). No rows: nothing is written. Throws store::Error
// after rolling everything back.
void save_resource_metrics(const store::StorePool& pool, const std::vector<store::MonitorMetric>& rows,
                           std::int64_t now);

// Every row of `resource_metrics`, newest first, then by CPU (none counts as -1). A row with
// NULL in a required column fails the whole read (store::Error).
std::vector<store::MonitorMetric> get_all_metrics(const store::StorePool& pool);

}  // namespace veydrin::monitor
