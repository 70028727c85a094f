#pragma once
// The append-only audit trail: what happened, to what, with free-text details.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::store {

struct AuditLog {
  std::int64_t id = 0;
  std::string action;
  std::string target;
  std::optional<std::string> details;  // absent only for rows stored with NULL
  std::int64_t created_at = 0;

  bool operator==(const AuditLog&) const = default;
};

// Appends a row stamped with the current time; the texts are stored unchanged.
void record_audit_log(const StorePool& pool, std::string_view action, std::string_view target,
                      std::string_view details);
// The same on a connection, for a change whose audit row stands or falls with it.
void record_audit_log(sql::Connection& connection, std::string_view action, std::string_view target,
                      std::string_view details, std::int64_t created_at);

// One page, newest first (the later row first among equal times), within the inclusive time bounds when given. A
// negative limit means no limit; a negative offset counts as 0.
std::vector<AuditLog> get_audit_logs(const StorePool& pool, std::optional<std::int64_t> from,
                                     std::optional<std::int64_t> to, std::int64_t limit, std::int64_t offset);
// Removes every row.
void clear_audit_logs(const StorePool& pool);

constexpr auto json_record(json::Type<AuditLog>) {
  using T = AuditLog;
  return json::record("AuditLog", std::tuple{
                                      json::required("id", &T::id),
                                      json::required("action", &T::action),
                                      json::required("target", &T::target),
                                      json::optional("details", &T::details),
                                      json::required("created_at", &T::created_at),
                                  });
}

}  // namespace veydrin::store
