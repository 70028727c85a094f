#include "app/commands/dashboard_stats.h"

#include "app/commands/store_command.h"
#include "app/jobs/demo_data.h"

namespace veydrin::commands {

store::DashboardStats get_dashboard_stats_body(const base::AppHandle& app, bool demo_mode) {
  if (demo_mode) return jobs::generate_demo_stats();
  return with_store(app, [](const store::StorePool& pool) { return store::get_stats(pool); });
}

}  // namespace veydrin::commands
