#pragma once
// One bucket of the analyst summary opened to its findings, largest monthly waste first.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/analyst/analyst_summary.h"
#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::analyst {

struct AiAnalystDrilldownRow {
  std::optional<std::string> account_id;
  std::optional<std::string> account_name;
  std::string provider;  // the finding's own values, untrimmed
  std::string region;
  std::string resource_type;
  std::string resource_id;
  std::string details;
  std::string action_type;
  double estimated_monthly_waste = 0;  // may be negative

  bool operator==(const AiAnalystDrilldownRow&) const = default;
};

struct AiAnalystDrilldownResponse {
  std::int64_t window_days = 0;
  std::string basis;
  std::optional<std::int64_t> latest_scan_id;
  std::optional<std::int64_t> latest_scan_at;
  std::string dimension;  // trimmed and lower-cased
  std::string selected_key;
  std::string selected_label;
  double total_monthly_waste = 0;
  std::int64_t total_findings = 0;
  std::vector<AiAnalystDrilldownRow> rows;
  std::vector<std::string> notes;

  bool operator==(const AiAnalystDrilldownResponse&) const = default;
};

// The findings of the source whose bucket in `dimension` is `key`; an unknown dimension or a
// key that matches nothing gives no rows. A store failure is thrown unchanged.
AiAnalystDrilldownResponse drilldown_from_store(const store::StorePool& pool, std::int64_t window_days,
                                                std::string_view dimension, std::string_view key, std::int64_t now);

// Selection, order, label and totals over one source (the store-free part of the above).
AiAnalystDrilldownResponse drill_into(std::int64_t window_days, AiAnalystSource source, std::string dimension,
                                      std::string key);

constexpr auto json_record(json::Type<AiAnalystDrilldownRow>) {
  using T = AiAnalystDrilldownRow;
  return json::record("AiAnalystDrilldownRow",
                      std::tuple{
                          json::optional("account_id", &T::account_id),
                          json::optional("account_name", &T::account_name),
                          json::required("provider", &T::provider),
                          json::required("region", &T::region),
                          json::required("resource_type", &T::resource_type),
                          json::required("resource_id", &T::resource_id),
                          json::required("details", &T::details),
                          json::required("action_type", &T::action_type),
                          json::required("estimated_monthly_waste", &T::estimated_monthly_waste),
                      });
}

constexpr auto json_record(json::Type<AiAnalystDrilldownResponse>) {
  using T = AiAnalystDrilldownResponse;
  return json::record("AiAnalystDrilldownResponse", std::tuple{
                                                        json::required("window_days", &T::window_days),
                                                        json::required("basis", &T::basis),
                                                        json::optional("latest_scan_id", &T::latest_scan_id),
                                                        json::optional("latest_scan_at", &T::latest_scan_at),
                                                        json::required("dimension", &T::dimension),
                                                        json::required("selected_key", &T::selected_key),
                                                        json::required("selected_label", &T::selected_label),
                                                        json::required("total_monthly_waste", &T::total_monthly_waste),
                                                        json::required("total_findings", &T::total_findings),
                                                        json::required("rows", &T::rows),
                                                        json::required("notes", &T::notes),
                                                    });
}

}  // namespace veydrin::analyst
