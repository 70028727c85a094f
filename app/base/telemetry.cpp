#include "app/base/telemetry.h"

#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/base/summarize_error_text.h"
#include "app/store/audit_log.h"
#include "app/store/settings.h"

namespace veydrin::base {

std::string telemetry_details_text(json::Value details, const std::optional<std::string>& machine_id) {
  if (machine_id && details.is_object()) {
    details["machine_id"] = *machine_id;
    details["os"] = std::string(telemetry_os);
    details["version"] = std::string(app_version);
  }
  return summarize_error_text(json::dump(details), 240);
}

void report_telemetry(const store::StorePool& pool, std::string_view event, json::Value details) noexcept {
  try {
    std::optional<std::string> machine_id;
    try {
      machine_id = store::get_or_create_machine_id(pool);
    } catch (...) {
    }
    // The name and the details come from the page: escaped like log lines, so no row can
    // carry a line break or a terminal sequence into whatever shows or exports it.
    const std::string text = escape_log_message(telemetry_details_text(std::move(details), machine_id));
    store::record_audit_log(pool, "TELEMETRY", escape_log_message(event), text);
  } catch (...) {
    // A usage event is never worth a failure of its caller.
  }
}

}  // namespace veydrin::base
