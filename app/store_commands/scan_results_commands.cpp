#include "app/store_commands/scan_results_commands.h"

#include "app/store/scan_results.h"
#include "app/store_commands/findings_view_commands.h"
#include "app/store_commands/store_command.h"

namespace veydrin::store_commands {

std::vector<WastedResource> get_scan_results_body(const base::AppHandle& app) {
  return with_store(app, [](const store::StorePool& pool) { return store::get_scan_results(pool); });
}

void replace_scan_results_body(const base::AppHandle& app, std::vector<WastedResource> resources) {
  SavedFindingsView saved;
  with_store(app, [&](const store::StorePool& pool) { store::save_scan_results(pool, resources, &saved); });
  saved.prepare(app, std::move(resources));
}

void clear_scan_results_body(const base::AppHandle& app) {
  with_store(app, [](const store::StorePool& pool) { store::clear_scan_results(pool); });
}

void mark_resource_handled_body(const base::AppHandle& app, std::string id, std::string provider,
                                std::optional<std::string> note, std::optional<std::string> account_id) {
  with_store(app,
             [&](const store::StorePool& pool) { store::mark_resource_handled(pool, id, provider, note, account_id); });
}

}  // namespace veydrin::store_commands
