#pragma once
// The user's custom policies (and the two built-in ones the first open seeds).
#include <string_view>
#include <vector>

#include "app/store/store_pool.h"
#include "core/model/policy.h"

namespace veydrin::store {

// Inserts or replaces the policy of that id; its conditions are stored as a JSON array.
void save_policy(const StorePool& pool, const Policy& policy);
void save_policy(sql::Connection& connection, const Policy& policy);

// Every policy, highest priority first. A policy whose stored conditions cannot be read is
// listed with no conditions and switched off (is_active false), so no scan applies it as a
// policy that matches everything; the stored row is left as it is.
std::vector<Policy> list_policies(const StorePool& pool);
void delete_policy(const StorePool& pool, std::string_view id);

}  // namespace veydrin::store
