#include "app/store_commands/enriched_scan_results.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "app/base/parallel_chunks.h"
#include "app/jobs/attribution.h"
#include "app/reports/finding_explanation.h"
#include "app/store/governance_records.h"
#include "app/store/rows_by_finding.h"
#include "app/store/scan_results.h"
#include "app/store/unix_time.h"
#include "app/store_commands/store_command.h"
#include "core/text/utf8.h"

namespace veydrin::store_commands {

namespace {

std::optional<std::string> unless_empty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

bool present(const std::optional<std::string>& text) { return text && !text::is_blank(*text); }

// Which parts of an enriched finding are made: the table's rows go without the explanation texts.
enum class Texts { With, Without };

// What enriching a current finding reads besides the finding: the lifecycle records and the
// newest scan's attribution of findings stored without an account. Read once for the whole list;
// enriching then only reads it, so the findings can be enriched on several threads at once.
class Enricher {
 public:
  // `findings`: the current findings, in parts.
  Enricher(const store::StorePool& pool, std::int64_t now, std::span<const std::vector<WastedResource>> findings)
      : now_(now),
        lifecycle_of_(store::list_finding_lifecycle(pool)),
        attribution_(jobs::extract_scan_meta_attribution(store::latest_completed_scan_meta(pool))) {
    // Findings stored before they named their account read it from the newest scan's attribution,
    // unless another such finding has the same key: the map kept only the last account of a key,
    // and naming it on both would send the cleanup of one into the other's account. Without an
    // attribution there is nothing to read.
    if (!attribution_.empty())
      for (const std::vector<WastedResource>& part : findings)
        for (const WastedResource& finding : part)
          if (!finding.account_id && !finding.account_name) ++unnamed_keys_[jobs::resource_attribution_key(finding)];
  }

  EnrichedScanResult operator()(WastedResource&& finding, Texts texts) const {
    EnrichedScanResult result;
    fill(result, std::move(finding), texts);
    return result;
  }

  // Makes the finding's record in `result`, a record as made by default: a list of them made up
  // front is filled in place, with no record made and moved per finding.
  void fill(EnrichedScanResult& result, WastedResource&& finding, Texts texts) const {
    if (finding.account_id || finding.account_name) {
      result.account_id = unless_empty(finding.account_id.value_or(""));
      result.account_name = unless_empty(finding.account_name.value_or(""));
    } else if (!attribution_.empty()) {
      const std::string key = jobs::resource_attribution_key(finding);
      if (const auto unnamed = unnamed_keys_.find(key); unnamed != unnamed_keys_.end() && unnamed->second == 1) {
        if (auto found = attribution_.find(key); found != attribution_.end()) {
          result.account_id = unless_empty(found->second.account_id);
          result.account_name = unless_empty(found->second.account_name);
        }
      }
    }
    reports::LifecycleFacts facts;
    // Looked up by the finding's id exactly as stored (no trimming, case counts) and its account.
    if (const auto* found = lifecycle_of_.find(finding.id, finding.provider, result.account_id)) {
      const store::FindingLifecycleRecord& record = *found;
      // A past due date counts whatever the status, so a closed finding can still be overdue.
      facts = {.status = record.status,
               .owner_assigned = present(record.owner_id),
               .overdue = record.due_at && *record.due_at < now_,
               .reopened = present(record.reopen_reason)};
      result.lifecycle_status = record.status;
    }
    if (texts == Texts::With) {
      reports::FindingExplanation explanation = reports::build_finding_explanation(finding, facts);
      result.detection_reason = std::move(explanation.detection_reason);
      result.evidence_summary = std::move(explanation.evidence_summary);
      result.action_caution = std::move(explanation.action_caution);
      result.estimation_rationale = std::move(explanation.estimation_rationale);
      result.confidence_level = std::move(explanation.confidence_level);
      result.review_priority = std::move(explanation.review_priority);
    } else {
      reports::FindingRanks ranks = reports::rank_finding(finding, facts);
      result.confidence_level = std::move(ranks.confidence_level);
      result.review_priority = std::move(ranks.review_priority);
    }
    result.owner_assigned = facts.owner_assigned;
    result.is_overdue = facts.overdue;
    result.was_reopened = facts.reopened;
    result.id = std::move(finding.id);
    result.provider = std::move(finding.provider);
    result.region = std::move(finding.region);
    result.resource_type = std::move(finding.resource_type);
    result.details = std::move(finding.details);
    result.estimated_monthly_cost = finding.estimated_monthly_cost;
    result.action_type = std::move(finding.action_type);
  }

 private:
  std::int64_t now_;
  store::RowsByFinding<store::FindingLifecycleRecord> lifecycle_of_;
  jobs::AttributionMap attribution_;
  std::unordered_map<std::string, int> unnamed_keys_;
};

std::size_t total_size(const std::vector<std::vector<WastedResource>>& parts) {
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  return total;
}

// Reads the current findings with their attribution and lifecycle records, calls `begin` with
// their number, then `each` with every enriched finding in the order of the findings.
template <class Begin, class Each>
void enrich_current_findings(const store::StorePool& pool, std::int64_t now, Texts texts, Begin begin, Each each) {
  std::vector<std::vector<WastedResource>> parts = store::get_scan_results_in_parts(pool);
  const Enricher enrich(pool, now, parts);
  begin(total_size(parts));
  for (std::vector<WastedResource>& part : parts) {
    for (WastedResource& finding : part) each(enrich(std::move(finding), texts));
    part = {};
  }
}

// The enriched findings of these parts as one list, made on a few threads.
std::vector<EnrichedScanResult> collect_enriched(const store::StorePool& pool, std::int64_t now, Texts texts,
                                                 std::vector<std::vector<WastedResource>> parts) {
  const Enricher enrich(pool, now, parts);
  // Where each part starts in the list.
  std::vector<std::size_t> starts;
  std::size_t total = 0;
  for (const auto& part : parts) {
    starts.push_back(total);
    total += part.size();
  }
  std::vector<EnrichedScanResult> out = base::sized_in_parallel<EnrichedScanResult>(total);
  base::parallel_chunks(total, [&](std::size_t first, std::size_t last) {
    std::size_t part =
        static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), first) - starts.begin()) - 1;
    for (std::size_t i = first; i < last; ++i) {
      while (i - starts[part] >= parts[part].size()) ++part;
      enrich.fill(out[i], std::move(parts[part][i - starts[part]]), texts);
    }
  });
  // What the parts still hold (their lists, long texts moved out) is freed a part per thread.
  if (parts.size() > 1) {
    std::vector<std::jthread> freeing;
    for (std::vector<WastedResource>& part : parts) freeing.emplace_back([&part] { part = {}; });
  }
  return out;
}

}  // namespace

std::vector<EnrichedScanResult> current_enriched_scan_results(const store::StorePool& pool, std::int64_t now) {
  return collect_enriched(pool, now, Texts::With, store::get_scan_results_in_parts(pool));
}

namespace {

// Writes the enriched findings as one JSON array, each written by `write_record` as it is read:
// at a large account's scale the records are never all held at once. The text is reserved for a
// typical record's size up front, so a large answer is not copied as it grows; the pages a
// smaller answer leaves unused are never touched.
template <class WriteRecord>
void write_enriched(json::Prewritten& out, json::Writer& writer, const store::StorePool& pool, std::int64_t now,
                    Texts texts, std::size_t typical_record_bytes, WriteRecord write_record) {
  enrich_current_findings(
      pool, now, texts,
      [&](std::size_t count) {
        out.text.reserve(out.text.size() + count * typical_record_bytes + 2);
        writer.begin_array();
      },
      [&](const EnrichedScanResult& result) { write_record(writer, result); });
  writer.end_array();
}

bool is_explanation_text(std::string EnrichedScanResult::*member) {
  using T = EnrichedScanResult;
  return member == &T::detection_reason || member == &T::evidence_summary || member == &T::action_caution ||
         member == &T::estimation_rationale;
}

// Calls `each` with every field of an enriched record but the explanation texts, in record order.
template <class Each>
void for_each_row_field(Each each) {
  json::for_each_field<EnrichedScanResult>([&](auto, const auto& field) {
    using M = typename std::remove_cvref_t<decltype(field)>::Member;
    if constexpr (std::is_same_v<M, std::string>) {
      if (is_explanation_text(field.member)) return;
    }
    each(field);
  });
}

// One row: the values of those fields, in that order.
void write_row(json::Writer& w, const EnrichedScanResult& result) {
  w.begin_array();
  for_each_row_field([&](const auto& field) {
    using M = typename std::remove_cvref_t<decltype(field)>::Member;
    json::Codec<M>::write(w, result.*field.member);
  });
  w.end_array();
}

}  // namespace

json::Prewritten current_enriched_scan_results_json(const store::StorePool& pool, std::int64_t now) {
  json::Prewritten out;
  json::Writer writer(out.text);
  write_enriched(out, writer, pool, now, Texts::With, 1024, [](json::Writer& w, const EnrichedScanResult& result) {
    json::Codec<EnrichedScanResult>::write(w, result);
  });
  return out;
}

namespace {

void write_row_keys(json::Writer& writer) {
  writer.key("keys");
  writer.begin_array();
  for_each_row_field([&](const auto& field) { writer.string(field.key); });
  writer.end_array();
}

}  // namespace

json::Prewritten current_enriched_scan_rows_json(const store::StorePool& pool, std::int64_t now) {
  json::Prewritten out;
  json::Writer writer(out.text);
  writer.begin_object();
  write_row_keys(writer);
  writer.key("rows");
  write_enriched(out, writer, pool, now, Texts::Without, 192, write_row);
  writer.end_object();
  return out;
}

std::vector<EnrichedScanResult> current_enriched_scan_rows(const store::StorePool& pool, std::int64_t now) {
  return collect_enriched(pool, now, Texts::Without, store::get_scan_results_in_parts(pool));
}

std::vector<EnrichedScanResult> saved_enriched_scan_rows(const store::StorePool& pool, std::int64_t now,
                                                         std::vector<WastedResource> saved) {
  base::parallel_chunks(saved.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) store::make_as_read_back(saved[i]);
  });
  std::vector<std::vector<WastedResource>> parts;
  parts.push_back(std::move(saved));
  return collect_enriched(pool, now, Texts::Without, std::move(parts));
}

void write_enriched_rows_table(json::Writer& writer, std::span<const EnrichedScanResult* const> rows) {
  writer.begin_object();
  write_row_keys(writer);
  writer.key("rows");
  writer.begin_array();
  for (const EnrichedScanResult* row : rows) write_row(writer, *row);
  writer.end_array();
  writer.end_object();
}

void write_enriched_rows_table(json::Writer& writer, std::span<const EnrichedScanResult> list,
                               std::span<const std::size_t> positions) {
  std::vector<const EnrichedScanResult*> rows;
  rows.reserve(positions.size());
  for (std::size_t position : positions) rows.push_back(&list[position]);
  write_enriched_rows_table(writer, rows);
}

std::vector<FindingExplanationTexts> current_finding_explanations(const store::StorePool& pool,
                                                                  const std::vector<std::string>& ids) {
  std::vector<FindingExplanationTexts> out;
  for (WastedResource& finding : store::get_scan_results_with_ids(pool, ids)) {
    // The texts read the finding alone: its lifecycle moves its priority, never its texts.
    reports::FindingExplanation explanation = reports::build_finding_explanation(finding, {});
    out.push_back({.id = std::move(finding.id),
                   .detection_reason = std::move(explanation.detection_reason),
                   .evidence_summary = std::move(explanation.evidence_summary),
                   .action_caution = std::move(explanation.action_caution),
                   .estimation_rationale = std::move(explanation.estimation_rationale)});
  }
  return out;
}

json::Prewritten get_enriched_scan_results_body(const base::AppHandle& app) {
  return with_store(
      app, [](const store::StorePool& pool) { return current_enriched_scan_results_json(pool, store::unix_now()); });
}

json::Prewritten get_enriched_scan_rows_body(const base::AppHandle& app) {
  return with_store(
      app, [](const store::StorePool& pool) { return current_enriched_scan_rows_json(pool, store::unix_now()); });
}

std::vector<FindingExplanationTexts> get_finding_explanations_body(const base::AppHandle& app,
                                                                   std::vector<std::string> ids) {
  return with_store(app, [&](const store::StorePool& pool) { return current_finding_explanations(pool, ids); });
}

}  // namespace veydrin::store_commands
