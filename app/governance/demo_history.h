#pragma once
// The synthetic scan history that demonstration mode computes governance statistics from. Every
// value follows from a run's day in the window and its place in the day, so one window on one
// UTC day always gives the same rows; nothing is random, nothing is read or stored.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/store/scan_results.h"

namespace veydrin::governance {

// Rows oldest first for the window (30 when absent, 7 to 90) ending on the UTC day of `now`.
std::vector<store::ScanHistoryItem> generate_demo_governance_history(std::optional<std::int64_t> window_days,
                                                                     std::int64_t now);
// The same at the current time.
std::vector<store::ScanHistoryItem> generate_demo_governance_history(std::optional<std::int64_t> window_days);

}  // namespace veydrin::governance
