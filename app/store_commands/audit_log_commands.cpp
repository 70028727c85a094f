#include "app/store_commands/audit_log_commands.h"

#include <limits>

#include "app/base/startup_log.h"
#include "app/store_commands/store_command.h"

namespace veydrin::store_commands {

std::int64_t audit_page_offset(std::int64_t page) {
  if (page <= 1) return 0;
  if (page - 1 > std::numeric_limits<std::int64_t>::max() / kAuditPageSize)
    return std::numeric_limits<std::int64_t>::max();
  return (page - 1) * kAuditPageSize;
}

std::vector<store::AuditLog> get_audit_logs_body(const base::AppHandle& app, std::optional<std::int64_t> date_from,
                                                 std::optional<std::int64_t> date_to, std::int64_t page) {
  return with_store(app, [&](const store::StorePool& pool) {
    return store::get_audit_logs(pool, date_from, date_to, kAuditPageSize, audit_page_offset(page));
  });
}

void clear_audit_logs_body(const base::AppHandle& app) {
  with_store(app, [](const store::StorePool& pool) { store::clear_audit_logs(pool); });
}

void record_audit_quietly(const store::StorePool& pool, std::string_view action, std::string_view target,
                          std::string_view details) noexcept {
  try {
    store::record_audit_log(pool, action, target, details);
  } catch (...) {
  }
}

std::string notification_test_details(const NotificationChannel& channel,
                                      const NotificationTestDiagnostics& diagnostics) {
  const auto& d = diagnostics;
  // Names, messages and trace entries come from outside: their control characters are escaped so
  // that they cannot forge a line of the log or of the audit text.
  auto text = [](std::string_view value) { return base::escape_log_message(value); };
  auto quoted = [](std::string_view value) { return base::quote_log_value(value); };
  auto or_dash = [](const std::optional<std::string>& value) { return value ? *value : std::string("-"); };
  std::string trace;
  for (const auto& entry : d.trace) {
    if (!trace.empty()) trace += " || ";
    trace += quoted(entry);
  }
  std::string details = "Notification test ";
  details.append(d.ok ? "success" : "failed")
      .append(": app_version=")
      .append(text(d.app_version))
      .append(" method=")
      .append(text(d.channel_method))
      .append(" channel_name=\"")
      .append(quoted(channel.name))
      .append("\" proxy_mode=")
      .append(text(d.proxy_mode))
      .append(" proxy_profile=")
      .append(text(or_dash(d.proxy_profile_id)))
      .append(" proxy_scheme=")
      .append(text(or_dash(d.proxy_scheme)))
      .append(" proxy=")
      .append(d.proxy_url_masked && !d.proxy_url_masked->empty() ? text(*d.proxy_url_masked) : "-")
      .append(" stage=")
      .append(text(d.stage))
      .append(" reason=")
      .append(text(d.reason_code))
      .append(" http_status=")
      .append(d.http_status ? std::to_string(*d.http_status) : "-")
      .append(" latency_ms=")
      .append(std::to_string(d.duration_ms))
      .append(" message=\"")
      .append(quoted(d.message))
      .append("\" trace=\"")
      .append(d.trace.empty() ? "-" : trace)
      .append("\"");
  return details;
}

void record_notification_test_audit(const store::StorePool& pool, const NotificationChannel& channel,
                                    const NotificationTestDiagnostics& diagnostics) noexcept {
  try {
    std::string details = notification_test_details(channel, diagnostics);
    base::log_startup_event(details);
    std::string name = base::quote_log_value(channel.name);
    for (const auto& entry : diagnostics.trace)
      base::log_startup_event("Notification test trace: channel_name=\"" + name + "\" " +
                              base::escape_log_message(entry));
    record_audit_quietly(pool, "NOTIFICATION_TEST", channel.id, details);
  } catch (...) {
    // Recording a test must never fail the test it records.
  }
}

}  // namespace veydrin::store_commands
