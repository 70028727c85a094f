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
                    double saved_amount, const std::optional<std::string>& account_id) {
  std::int64_t now = unix_now();
  auto connection = pool.acquire();
  sql::Transaction transaction(*connection, sql::Transaction::Mode::Immediate);
  sql::Statement(*connection,
                 "INSERT INTO cleanup_history (resource_id, resource_type, saved_amount, cleaned_at) "
                 "VALUES (?, ?, ?, ?)")
      .bind_all(resource_id, resource_type, saved_amount, now)
      .run();
  sql::Statement(*connection,
                 "DELETE FROM scanned_resources WHERE id = ?1 AND (account_id IS ?2 OR account_id IS NULL)")
      .bind_all(resource_id, account_id)
      .run();
  record_audit_log(*connection, "CLEANUP", resource_id, cleanup_audit_details(resource_type, saved_amount), now);
  transaction.commit();
}

}  // namespace veydrin::store
