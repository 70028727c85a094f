#pragma once
// Demonstration mode: thirteen fixed findings across several clouds, and dashboard totals made
// from them and the clock. Nothing is read from the store or the network, nothing is random.
#include <vector>

#include "app/store/scan_results.h"
#include "core/model/wasted_resource.h"

namespace veydrin::jobs {

std::vector<WastedResource> generate_demo_data();

// The demonstration findings' totals, 15 cleanups and 30 daily points of a savings curve that
// ends at the current time (read once).
store::DashboardStats generate_demo_stats();

}  // namespace veydrin::jobs
