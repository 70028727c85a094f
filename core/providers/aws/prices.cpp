#include "core/providers/aws/prices.h"

namespace veydrin::aws {

double ebs_price_per_gb(std::string_view type) {
  if (type == "standard") return 0.05;
  if (type == "gp2") return 0.10;
  if (type == "gp3") return 0.08;
  if (type == "io1" || type == "io2") return 0.125;
  return 0.08;
}

double estimate_instance_monthly_cost(std::string_view type) {
  switch (type.empty() ? '\0' : type.front()) {
    case 'c':
      return 90.0;
    case 'm':
      return 70.0;
    case 'r':
      return 120.0;
    case 't':
      return 10.0;
    default:
      return 40.0;
  }
}

double estimate_oversized_current_monthly_cost(std::string_view type) {
  switch (type.empty() ? '\0' : type.front()) {
    case 'c':
      return 150.0;
    case 'm':
      return 100.0;
    case 'r':
      return 200.0;
    default:
      return 50.0;
  }
}

}  // namespace veydrin::aws
