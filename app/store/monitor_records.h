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

constexpr auto json_record(json::Type<MonitorMetric>) {
  using T = MonitorMetric;
  return json::record("MonitorMetric", std::tuple{
                                           json::required("id", &T::id),
                                           json::required("provider", &T::provider),
                                           json::required("region", &T::region),
                                           json::required("resource_type", &T::resource_type),
                                           json::optional("name", &T::name),
                                           json::required("status", &T::status),
                                           json::optional("cpu_utilization", &T::cpu_utilization),
                                           json::optional("network_in_mb", &T::network_in_mb),
                                           json::optional("connections", &T::connections),
                                           json::required("updated_at", &T::updated_at),
                                           json::optional("source", &T::source),
                                           json::optional("account_id", &T::account_id),
                                       });
}

constexpr auto json_record(json::Type<MonitorSnapshot>) {
  using T = MonitorSnapshot;
  return json::record("MonitorSnapshot", std::tuple{
                                             json::required("collected_at", &T::collected_at),
                                             json::required("total_resources", &T::total_resources),
                                             json::required("idle_resources", &T::idle_resources),
                                             json::required("high_load_resources", &T::high_load_resources),
                                         });
}

}  // namespace veydrin::store
