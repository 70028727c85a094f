#include "app/monitor/monitor_storage.h"

#include <cmath>

#include "app/store/row_decoder.h"

namespace veydrin::monitor {
namespace {

constexpr const char* kReplaceCurrent =
    "INSERT OR REPLACE INTO resource_metrics (id, provider, region, resource_type, name, status, cpu_utilization, "
    "network_in_mb, connections, source, account_id, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kAppendHistory =
    "INSERT INTO resource_metrics_history (resource_id, provider, region, resource_type, name, status, "
    "cpu_utilization, network_in_mb, connections, source, account_id, collected_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kSelectAll =
    "SELECT id, provider, region, resource_type, name, status, cpu_utilization, network_in_mb, connections, "
    "COALESCE(updated_at, 0) as updated_at, source, account_id FROM resource_metrics "
    "ORDER BY COALESCE(updated_at, 0) DESC, COALESCE(cpu_utilization, -1) DESC";

// The store reads NULL text as empty; these columns must hold a value.
constexpr const char* kRequiredColumns[] = {"id", "provider", "region", "resource_type", "status"};

// A figure that is not finite is no figure.
std::optional<double> finite(std::optional<double> value) {
  return value && std::isfinite(*value) ? value : std::nullopt;
}

void bind_row(store::sql::Statement& statement, const store::MonitorMetric& row, std::int64_t now) {
  statement.reset();
  statement.bind_all(row.id, row.provider, row.region, row.resource_type, row.name, row.status,
                     finite(row.cpu_utilization), finite(row.network_in_mb), row.connections, row.source,
                     row.account_id, now);
}

}  // namespace

void save_resource_metrics(const store::StorePool& pool, const std::vector<store::MonitorMetric>& rows,
                           std::int64_t now) {
  if (rows.empty()) return;
  auto connection = pool.acquire();
  store::sql::Transaction transaction(*connection);
  connection->exec("DELETE FROM resource_metrics");
  store::sql::Statement current(*connection, kReplaceCurrent);
  store::sql::Statement history(*connection, kAppendHistory);
  for (const auto& row : rows) {
    bind_row(current, row, now);
    current.run();
    bind_row(history, row, now);
    history.run();
  }
  transaction.commit();
}

std::vector<store::MonitorMetric> get_all_metrics(const store::StorePool& pool) {
  auto connection = pool.acquire();
  store::sql::Statement select(*connection, kSelectAll);
  std::vector<store::MonitorMetric> rows;
  while (select.step()) {
    for (const char* column : kRequiredColumns)
      if (!select.get<std::optional<std::string>>(column))
        throw store::decode_error(column, "unexpected null; try decoding as an `Option`");
    rows.push_back(store::read_row<store::MonitorMetric>(select));
  }
  return rows;
}

}  // namespace veydrin::monitor
