#include "app/store_commands/monitor_snapshots.h"

#include <algorithm>
#include <cstdlib>

#include "app/store/unix_time.h"
#include "app/store_commands/store_command.h"

namespace veydrin::store_commands {

namespace {

struct WindowRule {
  std::int64_t bucket_seconds;
  std::int64_t max_points;   // of the stored series
  std::int64_t demo_points;  // of the demonstration series
};

WindowRule window_rule(std::int64_t days) {
  if (days < 8) return {10'800, 80, 56};
  if (days <= 30) return {43'200, 100, 72};
  return {86'400, 120, 90};
}

constexpr std::int64_t day_seconds = 86'400;
constexpr std::int64_t latest_collections = 24;

}  // namespace

std::vector<store::MonitorSnapshot> demo_monitor_snapshots(std::optional<std::int64_t> window_days, std::int64_t now) {
  std::vector<store::MonitorSnapshot> series;
  if (window_days) {
    // The rule follows the value as sent; its rows choose alike for the clamped value.
    const WindowRule rule = window_rule(*window_days);
    for (std::int64_t i = 0; i < rule.demo_points; ++i) {
      const std::int64_t k = rule.demo_points - 1 - i;
      series.push_back({.collected_at = now - rule.bucket_seconds * k,
                        .total_resources = k % 9 + std::abs(k % 12 - 6) / 3 + 18,
                        .idle_resources = k % 5 + 2,
                        .high_load_resources = k % 11 == 0  ? 4
                                               : k % 5 == 0 ? 2
                                                            : 1});
    }
    return series;
  }
  for (std::int64_t i = 0; i < latest_collections; ++i) {
    const std::int64_t k = latest_collections - 1 - i;
    series.push_back({.collected_at = now - 6'900 + 300 * i,
                      .total_resources = k % 4 + 11,
                      .idle_resources = k % 3 + 2,
                      .high_load_resources = k % 6 == 0   ? 2
                                             : k % 4 == 0 ? 1
                                                          : 0});
  }
  return series;
}

std::vector<store::MonitorSnapshot> get_monitor_snapshots_body(const base::AppHandle& app, bool demo_mode,
                                                               std::optional<std::int64_t> window_days) {
  if (demo_mode) return demo_monitor_snapshots(window_days, store::unix_now());
  return with_store(app, [&](const store::StorePool& pool) {
    if (window_days) {
      const std::int64_t days = std::clamp<std::int64_t>(*window_days, 1, 90);
      const WindowRule rule = window_rule(days);
      return store::get_monitor_snapshot_buckets(pool, store::unix_now() - days * day_seconds, rule.bucket_seconds,
                                                 rule.max_points);
    }
    auto latest = store::get_monitor_snapshots(pool, latest_collections);
    std::reverse(latest.begin(), latest.end());
    return latest;
  });
}

}  // namespace veydrin::store_commands
