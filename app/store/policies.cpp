#include "app/store/policies.h"

namespace veydrin::store {

void save_policy(sql::Connection& connection, const Policy& policy) {
  std::string conditions = json::to_json(policy.conditions);
  sql::Statement(connection,
                 "INSERT OR REPLACE INTO policies (id, name, description, target_type, conditions, logic, is_active, "
                 "priority) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind_all(policy.id, policy.name, policy.description, policy.target_type, conditions, policy.logic,
                policy.is_active, policy.priority)
      .run();
}

void save_policy(const StorePool& pool, const Policy& policy) {
  auto connection = pool.acquire();
  save_policy(*connection, policy);
}

std::vector<Policy> list_policies(const StorePool& pool) {
  auto connection = pool.acquire();
  sql::Statement select(*connection, "SELECT * FROM policies ORDER BY priority DESC");
  std::vector<Policy> out;
  while (select.step()) {
    Policy policy{.id = select.get<std::string>("id"),
                  .name = select.get<std::string>("name"),
                  .description = select.get<std::optional<std::string>>("description"),
                  .target_type = select.get<std::string>("target_type"),
                  .conditions = {},
                  .logic = select.get<std::string>("logic"),
                  .is_active = select.get<bool>("is_active"),
                  .priority = select.get<std::int32_t>("priority")};
    std::string conditions = select.get<std::string>("conditions");
    try {
      policy.conditions = json::from_text<std::vector<PolicyCondition>>(conditions);
    } catch (const json::Error&) {
      // With no conditions the policy would match every resource of its target type: keep it
      // listed so the user sees it, but off, until it is saved again with readable conditions.
      policy.is_active = false;
    }
    out.push_back(std::move(policy));
  }
  return out;
}

void delete_policy(const StorePool& pool, std::string_view id) {
  auto connection = pool.acquire();
  sql::Statement(*connection, "DELETE FROM policies WHERE id = ?").bind_all(id).run();
}

}  // namespace veydrin::store
