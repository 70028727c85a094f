#pragma once
// Usage events: each one is an audit row with the action "TELEMETRY", the event name as target
// and the details as compact JSON shortened to 240 characters, both with control characters
// escaped as in log lines. Nothing leaves the machine.
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.h"

namespace veydrin::store {
class StorePool;
}

namespace veydrin::base {

inline constexpr std::string_view app_version = "3.1.1";
inline constexpr std::string_view telemetry_os = "windows";

// The stored details text: for an object with a machine identifier, `machine_id`, `os` and
// `version` are set in it; then compact JSON through summarize_error_text(…, 240).
std::string telemetry_details_text(json::Value details, const std::optional<std::string>& machine_id);

// Records one usage event; never fails (a failed insert is dropped).
void report_telemetry(const store::StorePool& pool, std::string_view event, json::Value details) noexcept;

}  // namespace veydrin::base
