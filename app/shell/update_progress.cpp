#include "app/shell/update_progress.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/base/startup_log.h"
#include "core/json/value.h"

namespace veydrin::shell {

namespace {
std::atomic<bool> update_download_canceled{false};
constexpr double unsized_scale = 41'943'040.0;  // 40 MiB
}  // namespace

double compute_update_progress(std::uint64_t downloaded, std::uint64_t total) {
  if (total > 0) return std::clamp(static_cast<double>(downloaded) / static_cast<double>(total) * 100.0, 0.0, 100.0);
  if (downloaded == 0) return 0.0;
  const double seen = std::min(static_cast<double>(downloaded), unsized_scale);
  return std::clamp(seen / unsized_scale * 95.0, 1.0, 95.0);
}

std::string update_progress_detail_json(std::string_view stage, double progress, std::uint64_t downloaded,
                                        std::optional<std::uint64_t> total, std::optional<std::string_view> url,
                                        std::string_view message) {
  json::Value detail = json::Value::object();
  detail["downloaded_bytes"] = downloaded;
  detail["message"] = std::string(message);
  detail["progress"] = std::isfinite(progress) ? json::Value(progress) : json::Value();
  detail["stage"] = std::string(stage);
  detail["total_bytes"] = total && *total > 0 ? json::Value(*total) : json::Value();
  detail["url"] = std::string(url.value_or(""));
  return json::dump(detail);
}

void emit_update_progress_detail(const base::AppHandle& app, std::string_view stage, double progress,
                                 std::uint64_t downloaded, std::optional<std::uint64_t> total,
                                 std::optional<std::string_view> url, std::string_view message) {
  try {
    app.emit("update-progress-detail", update_progress_detail_json(stage, progress, downloaded, total, url, message));
  } catch (...) {
    // The page missing an event never stops a download.
  }
}

void emit_update_progress(const base::AppHandle& app, double progress) {
  try {
    app.emit("update-progress", json::dump(json::Value(progress)));
  } catch (...) {
  }
}

bool is_update_cancel_requested() { return update_download_canceled.load(); }
void reset_update_cancel() { update_download_canceled.exchange(false); }
std::string make_update_canceled_error() { return std::string(update_canceled_marker); }
bool is_update_canceled_error(std::string_view error) {
  return error.find(update_canceled_marker) != std::string_view::npos;
}

void cancel_update_download_body(const base::AppHandle& app) {
  update_download_canceled.exchange(true);
  base::log_startup_event("update cancel requested by user");
  emit_update_progress_detail(app, "cancel_requested", 0.0, 0, std::nullopt, std::nullopt,
                              "Cancel requested. Stopping download...");
}

}  // namespace veydrin::shell
