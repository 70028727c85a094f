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

constexpr auto json_record(json::Type<ScanPolicy>) {
  using T = ScanPolicy;
  return json::record("ScanPolicy", std::tuple{
                                        json::required("cpu_percent", &T::cpu_percent),
                                        json::required("network_mb", &T::network_mb),
                                        json::required("lookback_days", &T::lookback_days),
                                    });
}

}  // namespace veydrin
