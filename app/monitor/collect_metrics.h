#pragma once
// The collection run of the resource monitor: CloudWatch figures of each AWS profile, one row
// per saved account with the outcome of its credential check and the live checks of the
// connected ones, one row per finding of the latest scan; then all rows sorted, stored as the
// new content of `resource_metrics`, appended to the history and returned. Phases and items run
// one after another. Only opening the store and storing the rows can fail the run; every other
// failure costs only its own rows.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/accounts/connection_probes.h"
#include "app/base/app_handle.h"
#include "app/monitor/live_checks.h"
#include "app/store/monitor_records.h"
#include "core/net/endpoint_overrides.h"

namespace veydrin::monitor {

// Where a run's outside calls go. The defaults are the program's own; tests point them at their
// fakes on 127.0.0.1.
struct MonitorEndpoints {
  env::Environment* environment = nullptr;          // the process overlay when null
  const accounts::ProbeTable* probes = nullptr;     // credential checks; built-in when null
  const MonitorProviderTable* providers = nullptr;  // live checks; built-in when null
  std::string extra_ca_file;
  net::EndpointOverrides endpoints;  // by provider key and service (AWS: service prefix)
  // Takes each failure line (with its line break) in place of the standard error stream.
  std::function<void(const std::string& line)> error_line;
};

// Writes one line to the endpoints' sink, or to the standard error stream.
void report_error_line(const MonitorEndpoints& endpoints, const std::string& line);

// Profile name and region of one AWS collection.
struct AwsWork {
  std::string profile;
  std::string region;
  bool operator==(const AwsWork&) const = default;
};

// The pairs the AWS phase collects, from the listed profiles (name, region) and the arguments.
std::vector<AwsWork> aws_work_list(const std::vector<std::pair<std::string, std::string>>& listed,
                                   const std::optional<std::string>& aws_profile,
                                   const std::optional<std::string>& aws_region);

// The limit of one account's credential check: its own time-out held to 5..30 s, else 8 s.
std::chrono::seconds credential_check_limit(std::optional<std::int64_t> timeout_seconds);

// The run's rows in sorted order, each with the collection time in `updated_at` (the stored
// rows carry the store time). Throws the store's error text when it cannot be opened or written.
std::vector<store::MonitorMetric> collect_metrics(const base::AppHandle& app,
                                                  const std::optional<std::string>& aws_profile,
                                                  const std::optional<std::string>& aws_region,
                                                  const MonitorEndpoints& endpoints = {});

}  // namespace veydrin::monitor
