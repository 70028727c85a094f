#include "app/store/cleanup_history.h"

#include <charconv>

#include "app/store/audit_log.h"
#include "app/store/unix_time.h"

namespace veydrin::store {

std::string cleanup_audit_details(const std::string& resource_type, double saved_amount) {
  char digits[400];  // the longest fixed form of a double (about 330 digits) fits
  auto end = std::to_chars(digits, digits + sizeof digits, saved_amount, std::chars_format::fixed).ptr;
  return "Deleted " + resource_type + " (Saved $" + std::string(digits, end) + ")";
}

void record_cleanup(const StorePool& pool, const std::string& resource_id, const std::string& resource_type,
                    double saved_amount) {
  std::int64_t now = unix_now();
  auto connection = pool.acquire();
  sql::Transaction transaction(*connection, sql::Transaction::Mode::Immediate);
  sql::Statement(*connection,
                 "INSERT INTO cleanup_history (resource_id, resource_type, saved_amount, cleaned_at) "
                 "VALUES (?, ?, ?, ?)")
      .bind_all(resource_id, resource_type, saved_amount, now)
      .run();
  sql::Statement(*connection, "DELETE FROM scanned_resources WHERE id = ?").bind_all(resource_id).run();
  record_audit_log(*connection, "CLEANUP", resource_id, cleanup_audit_details(resource_type, saved_amount), now);
  transaction.commit();
}

std::optional<std::string> latest_completed_scan_meta(const StorePool& pool) {
  auto connection = pool.acquire();
  sql::Statement select(*connection,
                        "SELECT scan_meta FROM scan_history WHERE status = 'completed' "
                        "ORDER BY scanned_at DESC, id DESC LIMIT 1");
  if (!select.step()) return std::nullopt;
  return select.get_or<std::optional<std::string>>("scan_meta", std::nullopt);
}

}  // namespace veydrin::store
