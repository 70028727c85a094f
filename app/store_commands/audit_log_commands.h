#pragma once
// The audit log as the page reads and empties it, the quiet audit write every change uses, and
// the record of one notification channel test.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/audit_log.h"
#include "core/model/notification_channel.h"
#include "core/model/notification_test_diagnostics.h"

namespace veydrin::store_commands {

inline constexpr std::int64_t kAuditPageSize = 50;

// Pages of 50, newest first, counted from 1 (a page of 1 or less is the first); both bounds
// inclusive when given.
std::vector<store::AuditLog> get_audit_logs_body(const base::AppHandle& app, std::optional<std::int64_t> date_from,
                                                 std::optional<std::int64_t> date_to, std::int64_t page);
// Empties the log; the clearing itself leaves no row.
void clear_audit_logs_body(const base::AppHandle& app);

// The offset of a page, saturating rather than overflowing on a huge page.
std::int64_t audit_page_offset(std::int64_t page);

// Writes an audit row after a change; the change stands even when the row cannot be written.
void record_audit_quietly(const store::StorePool& pool, std::string_view action, std::string_view target,
                          std::string_view details) noexcept;

// The details text of a channel test's audit row and start-up log line.
std::string notification_test_details(const NotificationChannel& channel,
                                      const NotificationTestDiagnostics& diagnostics);
// The start-up log lines (the summary, then one per trace entry), then the audit row. Never fails.
void record_notification_test_audit(const store::StorePool& pool, const NotificationChannel& channel,
                                    const NotificationTestDiagnostics& diagnostics) noexcept;

}  // namespace veydrin::store_commands
