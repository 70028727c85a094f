#pragma once
// Saved cloud accounts. `credentials` is kept protected in the file; the record carries it in
// plain text, so no answer may hand a record out as it is (mask the credentials first).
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

struct CloudProfile {
  std::string id;
  std::string provider;  // lower-case provider key
  std::string name;
  std::string credentials;  // JSON object text or a bare token, depending on the provider
  std::int64_t created_at = 0;
  std::optional<std::int64_t> timeout_seconds;
  std::optional<std::string> policy_custom;  // ScanPolicy JSON text
  std::optional<std::string> proxy_profile_id;

  bool operator==(const CloudProfile&) const = default;
};

// Every account in the engine's order, credentials in plain text.
std::vector<CloudProfile> list_cloud_profiles(const StorePool& pool);
// The account of that id, credentials in plain text; absent when there is none.
std::optional<CloudProfile> get_cloud_profile(const StorePool& pool, std::string_view id);
// Inserts or replaces the account of that id, protecting its credentials.
void save_cloud_profile(const StorePool& pool, const CloudProfile& profile);
// Replaces every column of the account of that id but `created_at`, protecting its credentials.
// An id that names no account changes nothing.
void update_cloud_profile(const StorePool& pool, const CloudProfile& profile);
// The same two on a connection the caller holds, so that a read and a write can share one
// transaction (the pool only protects and reveals the credentials).
std::optional<CloudProfile> get_cloud_profile(const StorePool& pool, sql::Connection& connection, std::string_view id);
void update_cloud_profile(const StorePool& pool, sql::Connection& connection, const CloudProfile& profile);
// Removes the account of that id and answers the name it had; absent when there was none.
std::optional<std::string> delete_cloud_profile(const StorePool& pool, std::string_view id);

constexpr auto json_record(json::Type<CloudProfile>) {
  using T = CloudProfile;
  return json::record("CloudProfile", std::tuple{
                                          json::required("id", &T::id),
                                          json::required("provider", &T::provider),
                                          json::required("name", &T::name),
                                          json::required("credentials", &T::credentials),
                                          json::required("created_at", &T::created_at),
                                          json::optional("timeout_seconds", &T::timeout_seconds),
                                          json::optional("policy_custom", &T::policy_custom),
                                          json::optional("proxy_profile_id", &T::proxy_profile_id),
                                      });
}

}  // namespace veydrin::store
