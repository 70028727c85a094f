#pragma once
// Single settings as the page reads and writes them: the local API port's and the role keys'
// rules, the audit of configuration keys, and secret values kept out of answers and audit rows.
#include <optional>
#include <string>
#include <string_view>

#include "app/base/app_handle.h"

namespace veydrin::store_commands {

// The value as `get_setting` answers it: secret settings masked, except the local API token,
// which the page shows so the user can copy it.
std::string setting_for_display(std::string_view key, std::string_view value);
// The value as the audit row shows it.
std::string setting_for_audit(std::string_view key, std::string_view value);
// Whether a change of this (trimmed) key is audited.
bool is_audited_setting(std::string_view key);
// The plain decimal port of a value from 1 to 65535 (one leading "+" allowed); none otherwise.
std::optional<std::string> normalize_api_port(std::string_view value);

std::string get_setting_body(const base::AppHandle& app, std::string key);
void save_setting_body(const base::AppHandle& app, std::string key, std::string value);

}  // namespace veydrin::store_commands
