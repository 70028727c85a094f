#pragma once
// The thresholds that the idle checks apply. The record has no defaults of its own: the
// global settings carry them, and an account's own policy text must name all three.
#include <cstdint>
#include <tuple>

#include "core/json/codec.h"

namespace veydrin {

struct ScanPolicy {
  double cpu_percent = 0;  // below this CPU percentage a compute resource is idle
  double network_mb = 0;   // below this many megabytes of traffic a resource is idle
  std::int64_t lookback_days = 0;

  bool operator==(const ScanPolicy&) const = default;
};

}  // namespace veydrin

template <>
struct veydrin::json::Record<veydrin::ScanPolicy> {
  using T = ScanPolicy;
  static constexpr std::string_view name = "ScanPolicy";
  static constexpr auto fields = std::tuple{
      required("cpu_percent", &T::cpu_percent),
      required("network_mb", &T::network_mb),
      required("lookback_days", &T::lookback_days),
  };
};
