#include "app/store/monitor_records.h"

#include "app/store/row_decoder.h"

namespace veydrin::store {

namespace {

// Idle is below 2 % CPU and high load above 80 %; a row without a CPU figure counts only in the
// total. The texts keep their line breaks and indents as the statements were first written.
constexpr const char* bucketed_snapshots_query =
    "WITH per_snapshot AS (\n"
    "             SELECT collected_at,\n"
    "                    COUNT(*) as total_resources,\n"
    "                    SUM(CASE WHEN cpu_utilization IS NOT NULL AND cpu_utilization < 2 THEN 1 ELSE 0 END) as "
    "idle_resources,\n"
    "                    SUM(CASE WHEN cpu_utilization IS NOT NULL AND cpu_utilization > 80 THEN 1 ELSE 0 END) as "
    "high_load_resources\n"
    "             FROM resource_metrics_history\n"
    "             WHERE collected_at >= ?\n"
    "             GROUP BY collected_at\n"
    "         ),\n"
    "         bucketed AS (\n"
    "             SELECT ((collected_at / ?) * ?) as bucket_ts,\n"
    "                    AVG(total_resources) as total_resources_avg,\n"
    "                    AVG(idle_resources) as idle_resources_avg,\n"
    "                    AVG(high_load_resources) as high_load_resources_avg\n"
    "             FROM per_snapshot\n"
    "             GROUP BY ((collected_at / ?) * ?)\n"
    "         )\n"
    "         SELECT collected_at,\n"
    "                total_resources,\n"
    "                idle_resources,\n"
    "                high_load_resources\n"
    "         FROM (\n"
    "             SELECT bucket_ts as collected_at,\n"
    "                    CAST(ROUND(total_resources_avg, 0) AS INTEGER) as total_resources,\n"
    "                    CAST(ROUND(idle_resources_avg, 0) AS INTEGER) as idle_resources,\n"
    "                    CAST(ROUND(high_load_resources_avg, 0) AS INTEGER) as high_load_resources\n"
    "             FROM bucketed\n"
    "             ORDER BY bucket_ts DESC\n"
    "             LIMIT ?\n"
    "         ) recent\n"
    "         ORDER BY collected_at ASC";

constexpr const char* latest_snapshots_query =
    "SELECT collected_at,\n"
    "                COUNT(*) as total_resources,\n"
    "                SUM(CASE WHEN cpu_utilization IS NOT NULL AND cpu_utilization < 2 THEN 1 ELSE 0 END) as "
    "idle_resources,\n"
    "                SUM(CASE WHEN cpu_utilization IS NOT NULL AND cpu_utilization > 80 THEN 1 ELSE 0 END) as "
    "high_load_resources\n"
    "         FROM resource_metrics_history\n"
    "         GROUP BY collected_at\n"
    "         ORDER BY collected_at DESC\n"
    "         LIMIT ?";

}  // namespace

std::vector<MonitorSnapshot> get_monitor_snapshot_buckets(const StorePool& pool, std::int64_t cutoff,
                                                          std::int64_t bucket_seconds, std::int64_t max_points) {
  auto connection = pool.acquire();
  sql::Statement select(*connection, bucketed_snapshots_query);
  select.bind_all(cutoff, bucket_seconds, bucket_seconds, bucket_seconds, bucket_seconds, max_points);
  return read_rows<MonitorSnapshot>(select);
}

std::vector<MonitorSnapshot> get_monitor_snapshots(const StorePool& pool, std::int64_t limit) {
  auto connection = pool.acquire();
  sql::Statement select(*connection, latest_snapshots_query);
  select.bind_all(limit);
  return read_rows<MonitorSnapshot>(select);
}

}  // namespace veydrin::store
