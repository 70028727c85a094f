#include "app/analyst/analyst_questions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "core/json/number_format.h"
#include "core/text/utf8.h"

namespace veydrin::analyst {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> keywords) {
  return std::any_of(keywords.begin(), keywords.end(),
                     [text](std::string_view keyword) { return text.find(keyword) != std::string_view::npos; });
}

std::string money(double value) { return json::format_fixed(value, 2); }

AiAnalystLocalAnswer answer_frame(std::string intent, std::int64_t window_days, const AiAnalystSummary& summary) {
  return {.intent = std::move(intent), .window_days = window_days, .basis = summary.basis, .notes = summary.notes};
}

AiAnalystLocalAnswer waste_delta_answer(std::int64_t window_days, const AiAnalystSummary& summary) {
  AiAnalystLocalAnswer answer = answer_frame("waste_delta", window_days, summary);
  answer.headline = "Waste delta";
  if (!summary.previous_scan_id) {
    answer.summary = "There is no earlier completed scan in the selected window, so no delta can be calculated yet.";
  } else if (!summary.delta_monthly_waste || !summary.delta_findings) {
    // A previous scan whose findings could not be read is unknown, not a change of zero.
    answer.summary = "The previous completed scan's findings could not be read, so no delta can be calculated yet.";
  } else {
    const double waste = *summary.delta_monthly_waste;
    const char* direction = waste > 0 ? "increased" : waste < 0 ? "decreased" : "held steady";
    answer.summary = std::string("Compared with the previous scan, estimated monthly waste ") + direction + " by $" +
                     money(std::fabs(waste)) + " and findings changed by " + std::to_string(*summary.delta_findings) +
                     ".";
  }
  answer.highlights = build_highlights("provider", summary.providers);
  answer.follow_up_suggestions = {"Show the top provider in this window.", "Show the top account in this window.",
                                  "Drill into the current highest-cost findings."};
  return answer;
}

AiAnalystLocalAnswer overview_answer(std::int64_t window_days, const AiAnalystSummary& summary) {
  AiAnalystLocalAnswer answer = answer_frame("overview", window_days, summary);
  answer.headline = "Local waste overview";
  if (summary.total_findings < 1) {
    answer.summary = "No local findings are available yet. Run a scan to populate the analyst view.";
  } else {
    answer.summary = "The current " + std::to_string(window_days) + "-day local view shows $" +
                     money(summary.total_monthly_waste) + "/month across " + std::to_string(summary.total_findings) +
                     " finding(s).";
    if (!summary.providers.empty())
      answer.summary += " " + summary.providers.front().label + " is the largest provider bucket right now.";
  }
  answer.highlights = build_highlights("provider", summary.providers);
  answer.follow_up_suggestions = {"Which provider has the most waste?", "Which account has the most waste?",
                                  "How did waste change from the previous scan?"};
  return answer;
}

}  // namespace

std::string question_intent(std::string_view question) {
  const std::string q = text::to_lower_ascii(text::trim(question));
  if (q.empty()) return "overview";
  if (contains_any(
          q, {"delta", "trend", "change", "compare", "compared", "last week", "last month", "increase", "decrease"}))
    return "waste_delta";
  if (contains_any(q, {"provider", "cloud vendor", "vendor"})) return "top_provider";
  if (contains_any(q, {"account", "workspace", "subscription"})) return "top_account";
  if (contains_any(q, {"resource type", "resource kind", "service type", "instance type", "which type"}))
    return "top_resource_type";
  if (contains_any(q, {"who", "highest", "largest", "most", "top"}))
    return q.find("resource") != std::string::npos ? "top_resource_type" : "top_provider";
  return "overview";
}

AiAnalystLocalAnswer answer_local_question(std::string_view question, std::int64_t window_days,
                                           const AiAnalystSummary& summary) {
  const std::string intent = question_intent(question);
  if (intent == "waste_delta") return waste_delta_answer(window_days, summary);
  if (intent == "top_provider")
    return build_top_dimension_answer(intent, window_days, summary, "provider", summary.providers,
                                      "No provider-level waste is available yet. Run a scan first.");
  if (intent == "top_account")
    return build_top_dimension_answer(
        intent, window_days, summary, "account", summary.accounts,
        "No account-level attribution is available yet. Run a scan with account mapping enabled.");
  if (intent == "top_resource_type")
    return build_top_dimension_answer(intent, window_days, summary, "resource type", summary.resource_types,
                                      "No resource-type breakdown is available yet. Run a scan first.");
  return overview_answer(window_days, summary);
}

AiAnalystLocalAnswer build_top_dimension_answer(std::string intent, std::int64_t window_days,
                                                const AiAnalystSummary& summary, std::string_view dimension_label,
                                                std::span<const AiAnalystBreakdownRow> rows,
                                                std::string_view no_rows_text) {
  AiAnalystLocalAnswer answer = answer_frame(std::move(intent), window_days, summary);
  const std::string dimension(dimension_label);
  answer.highlights = build_highlights(dimension_label, rows);
  if (rows.empty()) {
    answer.headline = "No " + dimension + " data yet";
    answer.summary = std::string(no_rows_text);
    answer.follow_up_suggestions = {"Run a fresh scan.", "Ask for an overall waste summary."};
    return answer;
  }
  const AiAnalystBreakdownRow& top = rows.front();
  answer.summary = "In the last " + std::to_string(window_days) + " days, " + top.label + " is the top " + dimension +
                   " at $" + money(top.estimated_monthly_waste) + "/month across " + std::to_string(top.findings) +
                   " finding(s), representing " + json::format_fixed(top.share_pct, 1) + "% of the current waste view.";
  answer.headline = "Top " + dimension + ": " + top.label;
  answer.follow_up_suggestions = {"Show the top " + dimension + "s in the same window.",
                                  "Compare this window against the previous scan.",
                                  "Drill into the affected resources."};
  return answer;
}

std::vector<AiAnalystAnswerHighlight> build_highlights(std::string_view dimension_label,
                                                       std::span<const AiAnalystBreakdownRow> rows) {
  std::vector<AiAnalystAnswerHighlight> highlights;
  for (const auto& row : rows.first(std::min<std::size_t>(3, rows.size())))
    highlights.push_back({.dimension = std::string(dimension_label),
                          .key = row.key,
                          .label = row.label,
                          .estimated_monthly_waste = row.estimated_monthly_waste,
                          .findings = row.findings,
                          .share_pct = row.share_pct,
                          .delta_monthly_waste = row.delta_monthly_waste,
                          .delta_findings = row.delta_findings});
  return highlights;
}

}  // namespace veydrin::analyst
