#pragma once
// The monitor view of demonstration mode: three accounts and ten resources, from idle to busy,
// with no cloud access and no stored data.
#include <vector>

#include "core/model/resource_metric.h"

namespace veydrin::monitor {

// The same 13 rows, in the same order, on every call.
std::vector<ResourceMetric> generate_demo_metrics();

}  // namespace veydrin::monitor
