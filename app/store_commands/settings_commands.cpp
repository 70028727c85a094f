#include "app/store_commands/settings_commands.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "app/accounts/credential_masking.h"
#include "app/accounts/proxy_url.h"
#include "app/store/settings.h"
#include "app/store_commands/audit_log_commands.h"
#include "app/store_commands/operator_roles.h"
#include "app/store_commands/store_command.h"
#include "core/text/utf8.h"

namespace veydrin::store_commands {
namespace {

constexpr std::string_view kApiTokenKey = "api_access_token";

bool is_masked_setting(std::string_view key) { return store::is_secret_setting(key) && key != kApiTokenKey; }

// A secret sent back in the form get_setting showed it keeps the stored secret.
std::string resolve_masked_setting(const store::StorePool& pool, std::string_view key, std::string value) {
  if (!is_masked_setting(key)) return value;
  std::string stored;
  try {
    stored = store::get_setting(pool, key);
  } catch (const std::exception&) {
    return value;  // nothing readable to keep
  }
  if (stored.empty() || value == stored) return value;
  if (key == "proxy_url") return value == accounts::mask_proxy_url(stored) ? stored : value;
  return accounts::resolve_masked_secret_text(value, stored);
}

std::string role_admin_refusal(const std::optional<std::string>& username) {
  return "Only mapped admin users can change role settings. current_user='" +
         text::to_lower_ascii(username.value_or("unknown")) + "'.";
}

}  // namespace

std::string setting_for_display(std::string_view key, std::string_view value) {
  if (!is_masked_setting(key) || value.empty()) return std::string(value);
  if (key == "proxy_url") return accounts::mask_proxy_url(value);
  return accounts::mask_secret_text(value);
}

std::string setting_for_audit(std::string_view key, std::string_view value) {
  std::string lower = text::to_lower_unicode(key);
  for (std::string_view word : {"webhook", "key", "token", "secret"})
    if (lower.find(word) != std::string::npos) return "***";
  if (key == "proxy_url") return accounts::mask_proxy_url(value);
  return std::string(value);
}

bool is_audited_setting(std::string_view key) {
  if (key.starts_with("proxy") || key.starts_with("policy")) return true;
  for (std::string_view audited : {"api_port", "api_bind_host", "slack_webhook", "api_tls_enabled", "api_access_token",
                                   "runtime_operator_role", "runtime_role_admin_users"})
    if (key == audited) return true;
  return false;
}

std::optional<std::string> normalize_api_port(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  for (char c : value)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint16_t port = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
  if (error != std::errc() || end != value.data() + value.size() || port == 0) return std::nullopt;
  return std::to_string(port);
}

std::string get_setting_body(const base::AppHandle& app, std::string key) {
  return with_store(
      app, [&](const store::StorePool& pool) { return setting_for_display(key, store::get_setting(pool, key)); });
}

void save_setting_body(const base::AppHandle& app, std::string raw_key, std::string raw_value) {
  const std::string key(text::trim(raw_key));
  std::string value(text::trim(raw_value));
  // The port is checked before the store is opened.
  if (key == "api_port") {
    auto port = normalize_api_port(value);
    if (!port) throw std::runtime_error("api_port must be between 1 and 65535.");
    value = *port;
  }
  with_store(app, [&](const store::StorePool& pool) {
    const bool role_key = key == kOperatorRoleKey || key == kRoleAdminUsersKey;
    if (role_key) {
      // Against the list stored before this change, and before the value is looked at.
      auto username = local_username(process_local_user());
      if (!is_role_admin(read_role_admin_users(pool), username)) throw std::runtime_error(role_admin_refusal(username));
    }
    if (key == kOperatorRoleKey) {
      value = text::to_lower_ascii(value);
      if (value != "owner" && value != "manager")
        throw std::runtime_error("runtime_operator_role must be 'owner' or 'manager'.");
    } else if (key == kRoleAdminUsersKey) {
      std::string joined;
      for (const auto& entry : parse_role_admin_users(value)) {
        if (!joined.empty()) joined += ',';
        joined += text::to_lower_ascii(entry);
      }
      if (joined.empty()) throw std::runtime_error("runtime_role_admin_users cannot be empty.");
      value = joined;
    }
    value = resolve_masked_setting(pool, key, std::move(value));
    store::save_setting(pool, key, value);
    if (is_audited_setting(key))
      record_audit_quietly(pool, "CONFIG", "System", "Updated " + key + ": " + setting_for_audit(key, value));
  });
}

}  // namespace veydrin::store_commands
