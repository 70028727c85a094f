#pragma once
// Typed questions about the analyst summary, answered on this machine by keyword rules: the
// question picks an intent, the summary fills the answer's sentence and highlighted buckets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/analyst/analyst_summary.h"
#include "core/json/codec.h"

namespace veydrin::analyst {

struct AiAnalystAnswerHighlight {
  std::string dimension;  // "provider", "account" or "resource type"
  std::string key;
  std::string label;
  double estimated_monthly_waste = 0;
  std::int64_t findings = 0;
  double share_pct = 0;
  std::optional<double> delta_monthly_waste;
  std::optional<std::int64_t> delta_findings;

  bool operator==(const AiAnalystAnswerHighlight&) const = default;
};

struct AiAnalystLocalAnswer {
  std::string intent;  // "overview", "waste_delta", "top_provider", "top_account" or "top_resource_type"
  std::int64_t window_days = 0;
  std::string headline;
  std::string summary;
  std::vector<AiAnalystAnswerHighlight> highlights;
  std::vector<std::string> follow_up_suggestions;
  std::string basis;
  std::vector<std::string> notes;

  bool operator==(const AiAnalystLocalAnswer&) const = default;
};

// The intent the question's keywords pick; matches inside words count.
std::string question_intent(std::string_view question);

AiAnalystLocalAnswer answer_local_question(std::string_view question, std::int64_t window_days,
                                           const AiAnalystSummary& summary);

AiAnalystLocalAnswer build_top_dimension_answer(std::string intent, std::int64_t window_days,
                                                const AiAnalystSummary& summary, std::string_view dimension_label,
                                                std::span<const AiAnalystBreakdownRow> rows,
                                                std::string_view no_rows_text);

// The first three rows (fewer when there are fewer), tagged with the dimension.
std::vector<AiAnalystAnswerHighlight> build_highlights(std::string_view dimension_label,
                                                       std::span<const AiAnalystBreakdownRow> rows);

constexpr auto json_record(json::Type<AiAnalystAnswerHighlight>) {
  using T = AiAnalystAnswerHighlight;
  return json::record("AiAnalystAnswerHighlight",
                      std::tuple{
                          json::required("dimension", &T::dimension),
                          json::required("key", &T::key),
                          json::required("label", &T::label),
                          json::required("estimated_monthly_waste", &T::estimated_monthly_waste),
                          json::required("findings", &T::findings),
                          json::required("share_pct", &T::share_pct),
                          json::optional("delta_monthly_waste", &T::delta_monthly_waste),
                          json::optional("delta_findings", &T::delta_findings),
                      });
}

constexpr auto json_record(json::Type<AiAnalystLocalAnswer>) {
  using T = AiAnalystLocalAnswer;
  return json::record("AiAnalystLocalAnswer", std::tuple{
                                                  json::required("intent", &T::intent),
                                                  json::required("window_days", &T::window_days),
                                                  json::required("headline", &T::headline),
                                                  json::required("summary", &T::summary),
                                                  json::required("highlights", &T::highlights),
                                                  json::required("follow_up_suggestions", &T::follow_up_suggestions),
                                                  json::required("basis", &T::basis),
                                                  json::required("notes", &T::notes),
                                              });
}

}  // namespace veydrin::analyst
