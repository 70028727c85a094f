#pragma once
#include <vector>

#include "core/model/policy.h"
#include "core/model/resource_metric.h"

namespace veydrin {

// True when at least one active policy that targets the resource holds for its metrics.
bool evaluate(const ResourceMetric& metric, const std::vector<Policy>& policies);

// Whether a policy's target type names this resource type.
bool target_matches(const std::string& target_type, const std::string& resource_type);

}  // namespace veydrin
