#pragma once
// The fixed prices AWS findings are costed with, in US dollars.
#include <string_view>

namespace veydrin::aws {

// Bytes in a gigabyte, as sizes are priced.
inline constexpr double kBytesPerGb = 1024.0 * 1024.0 * 1024.0;

// Per GB-month of an EBS volume type.
double ebs_price_per_gb(std::string_view volume_type);
// Per month of an instance type, by its first letter.
double estimate_instance_monthly_cost(std::string_view instance_type);
double estimate_oversized_current_monthly_cost(std::string_view instance_type);

}  // namespace veydrin::aws
