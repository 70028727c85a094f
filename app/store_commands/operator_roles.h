#pragma once
// The installation's operator role ("owner" or "manager") and the role administrators: the local
// user names that may change the two role settings.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::store_commands {

inline constexpr std::string_view kOperatorRoleKey = "runtime_operator_role";
inline constexpr std::string_view kRoleAdminUsersKey = "runtime_role_admin_users";

// Stands in for the stored list only when it cannot be read. Empty: nobody may change roles then.
inline constexpr std::string_view kDefaultRoleAdminUsers = "";

// "manager" for that word (blanks and ASCII case aside), "owner" for anything else.
std::string normalize_operator_role(const std::optional<std::string>& role);

// What the name of the local user is made from. The process's own account decides; SUDO_USER
// only names the user behind sudo when that account is root. A name from the environment of an
// ordinary account would be an unchecked login.
struct LocalUser {
  std::optional<std::string> account_name;  // of the effective user id; none without a passwd entry
  bool is_root = false;
  std::optional<std::string> sudo_user;
};
LocalUser process_local_user();

// The trimmed name; none when there is no usable one (nobody can then be a role administrator).
std::optional<std::string> local_username(const LocalUser& user);
// The name as answers and messages show it: "unknown" when there is none.
std::string current_local_username(const LocalUser& user);

// The list's entries: split at ",", trimmed, empty ones dropped; order, repeats and case kept.
std::vector<std::string> parse_role_admin_users(std::string_view list);
// Whether the user is on the list (ASCII letters without regard to case).
bool is_role_admin(std::string_view list, const std::optional<std::string>& username);
// The stored list; the default list when it cannot be read.
std::string read_role_admin_users(const store::StorePool& pool);

struct RuntimeRoleAdminGuard {
  std::string current_user;
  bool can_manage_runtime_role = false;
  std::vector<std::string> admin_users;
};
RuntimeRoleAdminGuard role_admin_guard(std::string_view list, const LocalUser& user);

std::string get_runtime_operator_role_body(const base::AppHandle& app);
RuntimeRoleAdminGuard get_runtime_role_admin_guard_body(const base::AppHandle& app);

constexpr auto json_record(json::Type<RuntimeRoleAdminGuard>) {
  using T = RuntimeRoleAdminGuard;
  return json::record("RuntimeRoleAdminGuard",
                      std::tuple{
                          json::required("current_user", &T::current_user),
                          json::required("can_manage_runtime_role", &T::can_manage_runtime_role),
                          json::required("admin_users", &T::admin_users),
                      });
}

}  // namespace veydrin::store_commands
