#pragma once
// The ways into the resource monitor: the IPC commands `collect_metrics` and
// `get_resource_metrics`, and the refresh a completed scan starts on the side.
#include <optional>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/monitor/collect_metrics.h"
#include "app/store/monitor_records.h"

namespace veydrin::monitor {

// One collection run; answers its rows or its error text.
std::vector<store::MonitorMetric> collect_metrics_body(const base::AppHandle& app,
                                                       std::optional<std::string> aws_profile,
                                                       std::optional<std::string> aws_region);

// The demonstration rows (the store is not touched) or the stored rows, newest first.
std::vector<store::MonitorMetric> get_resource_metrics_body(const base::AppHandle& app, bool demo_mode);

// The demonstration rows as monitor rows at `now`, source "demo", no account.
std::vector<store::MonitorMetric> demo_monitor_rows(std::int64_t now);

// Starts a collection run without an AWS profile or region on the runtime and returns at once.
// Its failure is one line on the error stream, "Post-scan monitor collection failed: {}".
// The handle must outlive the run.
void start_post_scan_refresh(const base::AppHandle& app, MonitorEndpoints endpoints = {});

}  // namespace veydrin::monitor
