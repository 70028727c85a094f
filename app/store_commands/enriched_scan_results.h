#pragma once
// The current findings as the results page shows them: each with the account that found it in
// the latest completed scan, its explanation and the state of its lifecycle record. Only reads.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/store_pool.h"
#include "core/json/codec.h"
#include "core/json/prewritten.h"
#include "core/model/wasted_resource.h"

namespace veydrin::store_commands {

struct EnrichedScanResult {
  std::string id;
  std::string provider;
  std::string region;
  std::string resource_type;
  std::string details;
  double estimated_monthly_cost = 0;
  std::string action_type;
  std::optional<std::string> account_id;  // absent when not attributed or empty
  std::optional<std::string> account_name;
  std::string detection_reason;
  std::string evidence_summary;
  std::string action_caution;
  std::string estimation_rationale;
  std::string confidence_level;
  std::string review_priority;
  std::optional<std::string> lifecycle_status;  // absent without a lifecycle record
  bool owner_assigned = false;
  bool is_overdue = false;
  bool was_reopened = false;

  bool operator==(const EnrichedScanResult&) const = default;
};

// In the order of the current findings; `now` decides which due dates have passed.
std::vector<EnrichedScanResult> current_enriched_scan_results(const store::StorePool& pool, std::int64_t now);
// The same list as JSON text, written record by record as the findings are read: at a large
// account's scale the records are never all held at once.
json::Prewritten current_enriched_scan_results_json(const store::StorePool& pool, std::int64_t now);

json::Prewritten get_enriched_scan_results_body(const base::AppHandle& app);

// The results table's rows: the same records without their four explanation texts, which make
// up most of each record, as one table {"keys": [the record's other keys in order], "rows": [one
// array of values per finding]} rather than objects that repeat every key. A large account's
// rows then reach the page in a fraction of the time, and the page asks for the texts of the
// findings it shows them for.
json::Prewritten current_enriched_scan_rows_json(const store::StorePool& pool, std::int64_t now);
// Those rows as records, their explanation texts left empty.
std::vector<EnrichedScanResult> current_enriched_scan_rows(const store::StorePool& pool, std::int64_t now);
// The same rows when the current findings are `saved`, just stored in this order: what the read
// would give, without reading the findings back (their lifecycle records and attribution are read).
std::vector<EnrichedScanResult> saved_enriched_scan_rows(const store::StorePool& pool, std::int64_t now,
                                                         std::vector<WastedResource> saved);
// Writes these records as such a table.
void write_enriched_rows_table(json::Writer& writer, std::span<const EnrichedScanResult* const> rows);
// Writes the records at these positions of a list as such a table.
void write_enriched_rows_table(json::Writer& writer, std::span<const EnrichedScanResult> list,
                               std::span<const std::size_t> positions);
json::Prewritten get_enriched_scan_rows_body(const base::AppHandle& app);

// The four explanation texts of one finding, as in its enriched record.
struct FindingExplanationTexts {
  std::string id;
  std::string detection_reason;
  std::string evidence_summary;
  std::string action_caution;
  std::string estimation_rationale;

  bool operator==(const FindingExplanationTexts&) const = default;
};

// The texts of the current findings whose ids are asked for, in the order of the findings; an id
// that is no current finding is left out.
std::vector<FindingExplanationTexts> current_finding_explanations(const store::StorePool& pool,
                                                                  const std::vector<std::string>& ids);
std::vector<FindingExplanationTexts> get_finding_explanations_body(const base::AppHandle& app,
                                                                   std::vector<std::string> ids);

constexpr auto json_record(json::Type<EnrichedScanResult>) {
  using T = EnrichedScanResult;
  return json::record("EnrichedScanResult", std::tuple{
                                                json::required("id", &T::id),
                                                json::required("provider", &T::provider),
                                                json::required("region", &T::region),
                                                json::required("resource_type", &T::resource_type),
                                                json::required("details", &T::details),
                                                json::required("estimated_monthly_cost", &T::estimated_monthly_cost),
                                                json::required("action_type", &T::action_type),
                                                json::optional("account_id", &T::account_id),
                                                json::optional("account_name", &T::account_name),
                                                json::required("detection_reason", &T::detection_reason),
                                                json::required("evidence_summary", &T::evidence_summary),
                                                json::required("action_caution", &T::action_caution),
                                                json::required("estimation_rationale", &T::estimation_rationale),
                                                json::required("confidence_level", &T::confidence_level),
                                                json::required("review_priority", &T::review_priority),
                                                json::optional("lifecycle_status", &T::lifecycle_status),
                                                json::required("owner_assigned", &T::owner_assigned),
                                                json::required("is_overdue", &T::is_overdue),
                                                json::required("was_reopened", &T::was_reopened),
                                            });
}

constexpr auto json_record(json::Type<FindingExplanationTexts>) {
  using T = FindingExplanationTexts;
  return json::record("FindingExplanationTexts", std::tuple{
                                                     json::required("id", &T::id),
                                                     json::required("detection_reason", &T::detection_reason),
                                                     json::required("evidence_summary", &T::evidence_summary),
                                                     json::required("action_caution", &T::action_caution),
                                                     json::required("estimation_rationale", &T::estimation_rationale),
                                                 });
}

}  // namespace veydrin::store_commands
