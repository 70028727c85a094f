#include "app/store/audit_log.h"

#include "app/store/row_decoder.h"
#include "app/store/unix_time.h"

namespace veydrin::store {

void record_audit_log(const StorePool& pool, std::string_view action, std::string_view target,
                      std::string_view details) {
  std::int64_t now = unix_now();
  auto connection = pool.acquire();
  record_audit_log(*connection, action, target, details, now);
}

void record_audit_log(sql::Connection& connection, std::string_view action, std::string_view target,
                      std::string_view details, std::int64_t created_at) {
  sql::Statement(connection, "INSERT INTO audit_logs (action, target, details, created_at) VALUES (?, ?, ?, ?)")
      .bind_all(action, target, details, created_at)
      .run();
}

std::vector<AuditLog> get_audit_logs(const StorePool& pool, std::optional<std::int64_t> from,
                                     std::optional<std::int64_t> to, std::int64_t limit, std::int64_t offset) {
  std::string query = "SELECT * FROM audit_logs WHERE 1=1";
  if (from) query += " AND created_at >= ?";
  if (to) query += " AND created_at <= ?";
  query += " ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?";
  auto connection = pool.acquire();
  sql::Statement select(*connection, query);
  int index = 0;
  if (from) select.bind(++index, *from);
  if (to) select.bind(++index, *to);
  select.bind(++index, limit);
  select.bind(++index, offset);
  return read_rows<AuditLog>(select);
}

void clear_audit_logs(const StorePool& pool) {
  auto connection = pool.acquire();
  connection->exec("DELETE FROM audit_logs");
}

}  // namespace veydrin::store
