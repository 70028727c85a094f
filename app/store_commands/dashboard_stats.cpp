#include "app/store_commands/dashboard_stats.h"

#include "app/jobs/demo_data.h"
#include "app/store_commands/store_command.h"

namespace veydrin::store_commands {

store::DashboardStats get_dashboard_stats_body(const base::AppHandle& app, bool demo_mode) {
  if (demo_mode) return jobs::generate_demo_stats();
  return with_store(app, [](const store::StorePool& pool) { return store::get_stats(pool); });
}

}  // namespace veydrin::store_commands
