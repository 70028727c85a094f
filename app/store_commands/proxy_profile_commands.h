#pragma once
// Listing and removing saved proxies (saving is the accounts' save_proxy_profile, shared with
// the local API). A listing says whether a password is stored, never what it is.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/proxy_profiles.h"
#include "core/json/codec.h"

namespace veydrin::store_commands {

struct ProxyProfileListing {
  std::string id;
  std::string name;
  std::string protocol;
  std::string host;
  std::int64_t port = 0;
  std::optional<std::string> auth_username;
  bool has_auth_password = false;
  std::int64_t created_at = 0;
};

// A stored profile as listings show it: the password only as whether one is stored (not blank).
ProxyProfileListing proxy_profile_listing(store::ProxyProfile profile);
// Newest first.
std::vector<ProxyProfileListing> list_proxy_profiles_body(const base::AppHandle& app);
// Removes the profile and clears it from the accounts and channels that used it, all or nothing.
void delete_proxy_profile_body(const base::AppHandle& app, std::string id);

constexpr auto json_record(json::Type<ProxyProfileListing>) {
  using T = ProxyProfileListing;
  return json::record("ProxyProfileListing", std::tuple{
                                                 json::required("id", &T::id),
                                                 json::required("name", &T::name),
                                                 json::required("protocol", &T::protocol),
                                                 json::required("host", &T::host),
                                                 json::required("port", &T::port),
                                                 json::optional("auth_username", &T::auth_username),
                                                 json::required("has_auth_password", &T::has_auth_password),
                                                 json::required("created_at", &T::created_at),
                                             });
}

}  // namespace veydrin::store_commands
