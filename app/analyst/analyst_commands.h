#pragma once
// The analyst's IPC commands. Each opens the store for its call and only reads; a failure to
// open or read it is the store's own text.
#include <cstdint>
#include <optional>
#include <string>

#include "app/analyst/analyst_drilldown.h"
#include "app/analyst/analyst_questions.h"
#include "app/analyst/analyst_summary.h"
#include "app/base/app_handle.h"

namespace veydrin::analyst {

AiAnalystSummary get_ai_analyst_summary_body(const base::AppHandle& app, std::optional<std::int64_t> window_days);
AiAnalystDrilldownResponse get_ai_analyst_drilldown_body(const base::AppHandle& app,
                                                         std::optional<std::int64_t> window_days, std::string dimension,
                                                         std::string key);
AiAnalystLocalAnswer ask_ai_analyst_local_body(const base::AppHandle& app, std::string question,
                                               std::optional<std::int64_t> window_days);

}  // namespace veydrin::analyst
