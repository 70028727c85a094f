#include "app/store_commands/policy_commands.h"

#include "app/store/policies.h"
#include "app/store_commands/store_command.h"

namespace veydrin::store_commands {

std::vector<Policy> list_policies_body(const base::AppHandle& app) {
  return with_store(app, [](const store::StorePool& pool) { return store::list_policies(pool); });
}

void save_policy_body(const base::AppHandle& app, Policy policy) {
  with_store(app, [&](const store::StorePool& pool) { store::save_policy(pool, policy); });
}

void delete_policy_body(const base::AppHandle& app, std::string id) {
  with_store(app, [&](const store::StorePool& pool) { store::delete_policy(pool, id); });
}

}  // namespace veydrin::store_commands
