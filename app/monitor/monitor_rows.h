#pragma once
// The rows of one collection run of the resource monitor, and the three ways rows enter it:
// a finished row, the findings of one live check, and the status a finding's action gives.
// Ids stay unique per provider and account within the run: a repeated one gets "#2", "#3" ...
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/store/cloud_profiles.h"
#include "app/store/monitor_records.h"
#include "core/model/resource_metric.h"
#include "core/model/wasted_resource.h"

namespace veydrin::monitor {

using store::MonitorMetric;

// The run's row list and its used row keys ("{provider part}::{account}::{id}"), one key per row.
struct MonitorRows {
  std::vector<MonitorMetric> rows;
  std::unordered_set<std::string> used_keys;
};

// A monitor row of one resource's figures.
MonitorMetric monitor_row_of(ResourceMetric metric, std::int64_t updated_at, std::string source,
                             std::optional<std::string> account_id);

// Appends the row, first giving it the next free "{id}#{n}" when its key is taken.
void push_monitor_metric(MonitorMetric row, MonitorRows& run);

// One row per finding of a live check, in order: the account's provider label and id, the
// finding's region ("-" when blank), its details collapsed to one line as the name.
void push_finding_metrics(std::vector<WastedResource> findings, const store::CloudProfile& account,
                          std::string_view provider_label, std::int64_t timestamp, const std::string& source,
                          MonitorRows& run);

// "waste_candidate", "archive_candidate", "rightsizing_candidate" or "finding".
std::string monitor_status_from_action(std::string_view action_type);

// The name of a latest-scan row: the details' first 120 characters as they stand; absent when blank.
std::optional<std::string> latest_scan_name(std::string_view details);
// The name of a live row: the words of the details joined by single blanks, then cut to 120
// characters; absent when nothing is left.
std::optional<std::string> collapsed_name(std::string_view details);

// Stable, by provider, resource type and id, each compared byte by byte.
void sort_monitor_rows(std::vector<MonitorMetric>& rows);

}  // namespace veydrin::monitor
