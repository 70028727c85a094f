#pragma once
// A finding with what the analyst groups by; the rest fixed.
#include <string>
#include <utility>

#include "core/model/wasted_resource.h"
#include "tests/support/printers.h"

namespace veydrin::analyst::testing {

inline WastedResource finding(std::string id, std::string provider, std::string type, double cost) {
  return {.id = std::move(id),
          .provider = std::move(provider),
          .region = "r",
          .resource_type = std::move(type),
          .details = "d",
          .estimated_monthly_cost = cost};
}

}  // namespace veydrin::analyst::testing
