#include "app/analyst/analyst_commands.h"

#include "app/store/unix_time.h"
#include "app/store_commands/store_command.h"

namespace veydrin::analyst {

AiAnalystSummary get_ai_analyst_summary_body(const base::AppHandle& app, std::optional<std::int64_t> window_days) {
  const std::int64_t days = clamp_window_days(window_days);
  return store_commands::with_store(
      app, [&](const store::StorePool& pool) { return summary_from_store(pool, days, store::unix_now()); });
}

AiAnalystDrilldownResponse get_ai_analyst_drilldown_body(const base::AppHandle& app,
                                                         std::optional<std::int64_t> window_days, std::string dimension,
                                                         std::string key) {
  const std::int64_t days = clamp_window_days(window_days);
  return store_commands::with_store(app, [&](const store::StorePool& pool) {
    return drilldown_from_store(pool, days, dimension, key, store::unix_now());
  });
}

AiAnalystLocalAnswer ask_ai_analyst_local_body(const base::AppHandle& app, std::string question,
                                               std::optional<std::int64_t> window_days) {
  const std::int64_t days = clamp_window_days(window_days);
  const AiAnalystSummary summary = get_ai_analyst_summary_body(app, window_days);
  return answer_local_question(question, days, summary);
}

}  // namespace veydrin::analyst
