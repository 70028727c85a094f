#pragma once
// The dashboard's totals: what the current findings waste, how many there are, how many
// resources were cleaned up and the running total of cleaned-up savings.
#include "app/base/app_handle.h"
#include "app/store/scan_results.h"

namespace veydrin::store_commands {

// In demonstration mode the demonstration totals; the store is not opened.
store::DashboardStats get_dashboard_stats_body(const base::AppHandle& app, bool demo_mode);

}  // namespace veydrin::store_commands
