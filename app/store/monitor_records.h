#pragma once
// Rows in which the resource monitor reads its samples and its time series, and the two
// queries of the trend line over the metrics history. Other statements that read them belong
// to the monitor; decode their rows with `read_row<MonitorMetric>` and `read_row<MonitorSnapshot>`
// (app/store/row_decoder.h).
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::store {

struct MonitorMetric {
  std::string id;
  std::string provider;
  std::string region;
  std::string resource_type;
  std::optional<std::string> name;
  std::string status;
  std::optional<double> cpu_utilization;  // percent
  std::optional<double> network_in_mb;
  std::optional<std::int64_t> connections;
  std::int64_t updated_at = 0;
  std::optional<std::string> source;
  std::optional<std::string> account_id;

  bool operator==(const MonitorMetric&) const = default;
};

struct MonitorSnapshot {
  std::int64_t collected_at = 0;
  std::int64_t total_resources = 0;
  std::int64_t idle_resources = 0;
  std::int64_t high_load_resources = 0;

  bool operator==(const MonitorSnapshot&) const = default;
};

// The collections at or after `cutoff`, grouped into buckets of `bucket_seconds` that start at
// whole multiples of it since the epoch; each count is the bucket's average, rounded half away
// from zero. The newest `max_points` buckets, oldest first.
std::vector<MonitorSnapshot> get_monitor_snapshot_buckets(const StorePool& pool, std::int64_t cutoff,
                                                          std::int64_t bucket_seconds, std::int64_t max_points);
// The newest `limit` collections, one point each, newest first.
std::vector<MonitorSnapshot> get_monitor_snapshots(const StorePool& pool, std::int64_t limit);

}  // namespace veydrin::store

template <>
struct veydrin::json::Record<veydrin::store::MonitorMetric> {
  using T = store::MonitorMetric;
  static constexpr std::string_view name = "MonitorMetric";
  static constexpr auto fields = std::tuple{
      required("id", &T::id),
      required("provider", &T::provider),
      required("region", &T::region),
      required("resource_type", &T::resource_type),
      optional("name", &T::name),
      required("status", &T::status),
      optional("cpu_utilization", &T::cpu_utilization),
      optional("network_in_mb", &T::network_in_mb),
      optional("connections", &T::connections),
      required("updated_at", &T::updated_at),
      optional("source", &T::source),
      optional("account_id", &T::account_id),
  };
};

template <>
struct veydrin::json::Record<veydrin::store::MonitorSnapshot> {
  using T = store::MonitorSnapshot;
  static constexpr std::string_view name = "MonitorSnapshot";
  static constexpr auto fields = std::tuple{
      required("collected_at", &T::collected_at),
      required("total_resources", &T::total_resources),
      required("idle_resources", &T::idle_resources),
      required("high_load_resources", &T::high_load_resources),
  };
};
