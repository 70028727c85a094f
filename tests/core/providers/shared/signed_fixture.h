#pragma once
// Small helpers the IBM, Oracle and Cloudflare scanner tests share.
#include <string>
#include <utility>
#include <vector>

#include "core/model/wasted_resource.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/printers.h"

namespace veydrin::testing {

using IdCosts = std::vector<std::pair<std::string, double>>;
inline std::vector<std::string> ids_of_findings(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id);
  return out;
}

inline IdCosts id_costs(const std::vector<WastedResource>& findings) {
  IdCosts out;
  for (const auto& f : findings) out.emplace_back(f.id, f.estimated_monthly_cost);
  return out;
}

}  // namespace veydrin::testing
