#pragma once
// One resource's current utilisation, as collected for the monitor and as built by an idle
// check before it asks the custom policies. It passes in memory only; the store keeps it in
// the resource metric tables.
#include <cstdint>
#include <optional>
#include <string>

namespace veydrin {

struct ResourceMetric {
  std::string id;
  std::string provider;
  std::string region;
  std::string resource_type;
  std::optional<std::string> name;
  std::string status;
  std::optional<double> cpu_utilization;  // percent
  std::optional<double> network_in_mb;
  std::optional<std::int64_t> connections;

  bool operator==(const ResourceMetric&) const = default;
};

}  // namespace veydrin
