#pragma once
// Saved proxies. `auth_password` is kept protected in the file and carried plain by the record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/store/sqlite.h"
#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::store {

struct ProxyProfile {
  std::string id;
  std::string name;
  std::string protocol;
  std::string host;
  std::int64_t port = 0;
  std::optional<std::string> auth_username;
  std::optional<std::string> auth_password;
  std::int64_t created_at = 0;

  bool operator==(const ProxyProfile&) const = default;
};

// The profile of that id; absent when there is none.
std::optional<ProxyProfile> get_proxy_profile(const StorePool& pool, std::string_view id);
// Every profile, newest first.
std::vector<ProxyProfile> list_proxy_profiles(const StorePool& pool);
// Inserts the profile, or updates every column of the profile of that id but `created_at`, so
// the newest-first list keeps it in its place. The password is protected.
void save_proxy_profile(const StorePool& pool, const ProxyProfile& profile);
// The same two on a connection the caller holds, so that a read and a write can share one
// transaction (the pool only protects and reveals the password).
std::optional<ProxyProfile> get_proxy_profile(const StorePool& pool, sql::Connection& connection, std::string_view id);
void save_proxy_profile(const StorePool& pool, sql::Connection& connection, const ProxyProfile& profile);
// Removes the profile and clears it from every account and channel that used it, all or nothing.
void delete_proxy_profile(const StorePool& pool, std::string_view id);

constexpr auto json_record(json::Type<ProxyProfile>) {
  using T = ProxyProfile;
  return json::record("ProxyProfile", std::tuple{
                                          json::required("id", &T::id),
                                          json::required("name", &T::name),
                                          json::required("protocol", &T::protocol),
                                          json::required("host", &T::host),
                                          json::required("port", &T::port),
                                          json::optional("auth_username", &T::auth_username),
                                          json::optional("auth_password", &T::auth_password),
                                          json::required("created_at", &T::created_at),
                                      });
}

}  // namespace veydrin::store
