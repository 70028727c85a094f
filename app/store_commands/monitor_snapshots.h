#pragma once
// The trend line of the monitor view and the dashboard: per point, how many resources were
// monitored and how many of them were idle (CPU below 2 %) or under high load (above 80 %).
// With a window of days the collections are averaged into buckets; without one the latest
// collections are answered one by one. Demonstration mode makes the series up from the clock.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/monitor_records.h"

namespace veydrin::store_commands {

// Oldest first. The store is not opened in demonstration mode.
std::vector<store::MonitorSnapshot> get_monitor_snapshots_body(const base::AppHandle& app, bool demo_mode,
                                                               std::optional<std::int64_t> window_days);

std::vector<store::MonitorSnapshot> demo_monitor_snapshots(std::optional<std::int64_t> window_days, std::int64_t now);

}  // namespace veydrin::store_commands
