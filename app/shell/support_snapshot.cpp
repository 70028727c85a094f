#include "app/shell/support_snapshot.h"

#include <array>

#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/base/telemetry.h"
#include "app/store/audit_log.h"
#include "app/store/settings.h"

namespace veydrin::shell {

std::uint64_t count_json_array(std::string_view text) {
  try {
    const json::Value value = json::parse(text);
    return value.is_array() ? value.size() : 0;
  } catch (...) {
    return 0;
  }
}

namespace {
constexpr std::array<std::string_view, 5> snapshot_settings = {"api_bind_host", "api_port", "api_tls_enabled",
                                                               "proxy_mode", "notification_trigger_mode"};

std::string setting_or_empty(const store::StorePool& pool, std::string_view key, std::string fallback = {}) {
  try {
    return store::get_setting(pool, key);
  } catch (...) {
    return fallback;
  }
}
}  // namespace

SupportSnapshot build_support_snapshot(const store::StorePool& pool, const std::filesystem::path& log_path) {
  SupportSnapshot snapshot;
  SystemLogResponse log = build_system_log_response(log_path);
  snapshot.audit_rows = store::get_audit_logs(pool, std::nullopt, std::nullopt, snapshot_audit_rows, 0).size();
  snapshot.feedback_records = count_json_array(setting_or_empty(pool, "feedback_history_json", "[]"));
  snapshot.settings = json::Value::object();
  for (auto key : snapshot_settings) snapshot.settings[std::string(key)] = setting_or_empty(pool, key);
  snapshot.generated_at = base::now_unix_ts();
  snapshot.app_version = std::string(base::app_version);
  snapshot.system_log = std::move(log.overview);
  const std::size_t keep = std::min(log.records.size(), snapshot_log_records);
  snapshot.recent_log_records.assign(std::make_move_iterator(log.records.rbegin()),
                                     std::make_move_iterator(log.records.rbegin() + static_cast<std::ptrdiff_t>(keep)));
  return snapshot;
}

SupportSnapshot get_support_snapshot_body(const base::AppHandle& app) {
  const store::StorePool pool = base::open_store(app.state()->db_path);
  return build_support_snapshot(pool, base::active_log_path());
}

}  // namespace veydrin::shell
