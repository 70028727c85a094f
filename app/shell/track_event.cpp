#include "app/base/store_access.h"
#include "app/base/telemetry.h"
#include "app/shell/commands.h"

namespace veydrin::shell {

void track_event_body(const base::AppHandle& app, std::string event, json::Value meta) {
  const store::StorePool pool = base::open_store(app.state()->db_path);
  base::report_telemetry(pool, event, std::move(meta));
}

}  // namespace veydrin::shell
