#include "app/commands/enriched_scan_results.h"

#include <string_view>
#include <unordered_map>

#include "app/commands/store_command.h"
#include "app/jobs/attribution.h"
#include "app/jobs/finding_explanation.h"
#include "app/store/governance_records.h"
#include "app/store/scan_results.h"
#include "app/store/unix_time.h"
#include "core/text/utf8.h"

namespace veydrin::commands {

namespace {

std::optional<std::string> unless_empty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

bool present(const std::optional<std::string>& text) { return text && !text::is_blank(*text); }

// Reads the current findings with their attribution and lifecycle records, calls `begin` with
// their number, then `each` with every enriched finding in the order of the findings.
template <class Begin, class Each>
void enrich_current_findings(const store::StorePool& pool, std::int64_t now, Begin begin, Each each) {
  std::vector<WastedResource> findings = store::get_scan_results(pool);
  const std::vector<store::FindingLifecycleRecord> lifecycles = store::list_finding_lifecycle(pool);
  const jobs::AttributionMap attribution = jobs::extract_scan_meta_attribution(store::latest_completed_scan_meta(pool));

  // Looked up by the finding's id exactly as stored: no trimming, case counts.
  std::unordered_map<std::string_view, const store::FindingLifecycleRecord*> lifecycle_by_id;
  lifecycle_by_id.reserve(lifecycles.size());
  for (const auto& record : lifecycles) lifecycle_by_id.emplace(record.resource_id, &record);

  begin(findings.size());
  for (WastedResource& finding : findings) {
    EnrichedScanResult result;
    if (auto found = attribution.find(jobs::resource_attribution_key(finding)); found != attribution.end()) {
      result.account_id = unless_empty(found->second.account_id);
      result.account_name = unless_empty(found->second.account_name);
    }
    jobs::LifecycleFacts facts;
    if (auto found = lifecycle_by_id.find(finding.id); found != lifecycle_by_id.end()) {
      const store::FindingLifecycleRecord& record = *found->second;
      // A past due date counts whatever the status, so a closed finding can still be overdue.
      facts = {.status = record.status,
               .owner_assigned = present(record.owner_id),
               .overdue = record.due_at && *record.due_at < now,
               .reopened = present(record.reopen_reason)};
      result.lifecycle_status = record.status;
    }
    jobs::FindingExplanation explanation = jobs::build_finding_explanation(finding, facts);
    result.owner_assigned = facts.owner_assigned;
    result.is_overdue = facts.overdue;
    result.was_reopened = facts.reopened;
    result.detection_reason = std::move(explanation.detection_reason);
    result.evidence_summary = std::move(explanation.evidence_summary);
    result.action_caution = std::move(explanation.action_caution);
    result.estimation_rationale = std::move(explanation.estimation_rationale);
    result.confidence_level = std::move(explanation.confidence_level);
    result.review_priority = std::move(explanation.review_priority);
    result.id = std::move(finding.id);
    result.provider = std::move(finding.provider);
    result.region = std::move(finding.region);
    result.resource_type = std::move(finding.resource_type);
    result.details = std::move(finding.details);
    result.estimated_monthly_cost = finding.estimated_monthly_cost;
    result.action_type = std::move(finding.action_type);
    each(std::move(result));
  }
}

}  // namespace

std::vector<EnrichedScanResult> current_enriched_scan_results(const store::StorePool& pool, std::int64_t now) {
  std::vector<EnrichedScanResult> out;
  enrich_current_findings(
      pool, now, [&](std::size_t count) { out.reserve(count); },
      [&](EnrichedScanResult&& result) { out.push_back(std::move(result)); });
  return out;
}

json::Prewritten current_enriched_scan_results_json(const store::StorePool& pool, std::int64_t now) {
  // Reserved for a typical record's size up front, so a large answer is not copied as it grows;
  // the pages a smaller answer leaves unused are never touched.
  constexpr std::size_t typical_record_bytes = 1024;
  json::Prewritten out;
  json::Writer writer(out.text);
  enrich_current_findings(
      pool, now,
      [&](std::size_t count) {
        out.text.reserve(count * typical_record_bytes + 2);
        writer.begin_array();
      },
      [&](const EnrichedScanResult& result) { json::Codec<EnrichedScanResult>::write(writer, result); });
  writer.end_array();
  return out;
}

json::Prewritten get_enriched_scan_results_body(const base::AppHandle& app) {
  return with_store(
      app, [](const store::StorePool& pool) { return current_enriched_scan_results_json(pool, store::unix_now()); });
}

}  // namespace veydrin::commands
