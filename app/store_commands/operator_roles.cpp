#include "app/store_commands/operator_roles.h"

#include <pwd.h>
#include <unistd.h>

#include "app/store/settings.h"
#include "app/store_commands/store_command.h"
#include "core/env/environment.h"
#include "core/text/utf8.h"

namespace veydrin::store_commands {
namespace {

std::optional<std::string> usable_name(const std::optional<std::string>& name) {
  if (!name || !text::is_valid_utf8(*name) || text::is_blank(*name)) return std::nullopt;
  return std::string(text::trim(*name));
}

}  // namespace

std::string normalize_operator_role(const std::optional<std::string>& role) {
  return role && text::to_lower_ascii(text::trim(*role)) == "manager" ? "manager" : "owner";
}

LocalUser process_local_user() {
  LocalUser user;
  uid_t uid = geteuid();
  user.is_root = uid == 0;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    user.account_name = found->pw_name;
  user.sudo_user = env::process_environment().get("SUDO_USER");
  return user;
}

std::optional<std::string> local_username(const LocalUser& user) {
  if (user.is_root) {
    if (auto behind_sudo = usable_name(user.sudo_user)) return behind_sudo;
  }
  return usable_name(user.account_name);
}

std::string current_local_username(const LocalUser& user) { return local_username(user).value_or("unknown"); }

std::vector<std::string> parse_role_admin_users(std::string_view list) {
  std::vector<std::string> out;
  while (true) {
    auto comma = list.find(',');
    auto piece = text::trim(list.substr(0, comma));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

bool is_role_admin(std::string_view list, const std::optional<std::string>& username) {
  if (!username) return false;
  for (const auto& entry : parse_role_admin_users(list))
    if (text::equals_ignore_ascii_case(entry, *username)) return true;
  return false;
}

std::string read_role_admin_users(const store::StorePool& pool) {
  try {
    return store::get_setting(pool, kRoleAdminUsersKey);
  } catch (const std::exception&) {
    return std::string(kDefaultRoleAdminUsers);
  }
}

RuntimeRoleAdminGuard role_admin_guard(std::string_view list, const LocalUser& user) {
  auto name = local_username(user);
  return {current_local_username(user), is_role_admin(list, name), parse_role_admin_users(list)};
}

std::string get_runtime_operator_role_body(const base::AppHandle& app) {
  return with_store(app, [](const store::StorePool& pool) {
    std::optional<std::string> stored;
    try {
      stored = store::get_setting(pool, kOperatorRoleKey);
    } catch (const std::exception&) {
      // An unreadable role is the owner's.
    }
    return normalize_operator_role(stored);
  });
}

RuntimeRoleAdminGuard get_runtime_role_admin_guard_body(const base::AppHandle& app) {
  return with_store(app, [](const store::StorePool& pool) {
    return role_admin_guard(read_role_admin_users(pool), process_local_user());
  });
}

}  // namespace veydrin::store_commands
