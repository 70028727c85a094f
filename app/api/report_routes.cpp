#include "app/api/report_routes.h"

#include <fstream>
#include <iterator>

#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/api/list_paging.h"
#include "app/api/query_reader.h"
#include "app/governance/governance_commands.h"
#include "app/reports/ai_governance.h"
#include "app/reports/k8s_reports.h"
#include "app/reports/report_source.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/k8s/finding_classification.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

constexpr std::uint64_t max_reports_page = 200;

std::optional<std::int64_t> window_days_of(const RouteContext& context) {
  return QueryReader(context.request.query).signed_number("window_days");
}

ApiResponse report_not_found() { return api_error(404, "report id not found"); }

// A header value with a control character (other than tab) is left out rather than sent.
bool is_safe_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && byte != '\t') || byte == 127;
  });
}

}  // namespace

ApiResponse handle_api_generate_report(const RouteContext& context) {
  auto body = read_json_body<reports::ApiGenerateReportRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  try {
    return json_answer(json::to_json(
        reports::generate_report([&context] { return open_request_store(context); }, context.state.reports_dir,
                                 *context.state.report_artifacts, std::get<reports::ApiGenerateReportRequest>(body))));
  } catch (const reports::ReportRefusal& refusal) {
    return api_error(refusal.status(), refusal.what());
  }
}

ApiResponse handle_api_list_reports(const RouteContext& context) {
  const ApiListQuery query = ApiListQuery::read(context.request.query);
  const std::string format = text::to_lower_ascii(text::trim(query.format.value_or("")));
  std::vector<std::string> items;
  for (const auto& artifact : context.state.report_artifacts->list(format)) {
    items.push_back(json::dump(json::to_value(artifact)));  // generic objects: members in key order
  }
  return json_answer(page_answer(items, {query.cursor, query.limit, query.envelope}, max_reports_page));
}

ApiResponse handle_api_get_report(const RouteContext& context) {
  const auto stored = context.state.report_artifacts->find(context.params["report_id"]);
  if (!stored) return report_not_found();
  return json_answer(json::to_json(stored->artifact));
}

ApiResponse handle_api_download_report(const RouteContext& context) {
  const auto stored = context.state.report_artifacts->find(context.params["report_id"]);
  if (!stored) return report_not_found();
  std::ifstream in(stored->path, std::ios::binary);
  if (!in) return api_error(500, std::generic_category().message(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return api_error(500, std::generic_category().message(errno));

  ApiResponse response;
  response.body = std::move(bytes);
  if (is_safe_header_value(stored->artifact.content_type)) response.content_type = stored->artifact.content_type;
  const std::string disposition = "attachment; filename=\"" + stored->artifact.filename + "\"";
  if (is_safe_header_value(disposition)) response.headers.emplace_back("Content-Disposition", disposition);
  return response;
}

ApiResponse handle_api_reports_overview(const RouteContext& context) {
  const auto window = window_days_of(context);
  return json_answer(json::to_json(governance::governance_stats_from_store(open_request_store(context), window)));
}

ApiResponse handle_api_reports_trend(const RouteContext& context) {
  const auto window = window_days_of(context);
  return json_answer(json::to_json(
      governance::trend_response(governance::governance_stats_from_store(open_request_store(context), window))));
}

ApiResponse handle_api_reports_error_taxonomy(const RouteContext& context) {
  const auto window = window_days_of(context);
  return json_answer(json::to_json(governance::error_taxonomy_response(
      governance::governance_stats_from_store(open_request_store(context), window))));
}

ApiResponse handle_api_reports_k8s_governance(const RouteContext& context) {
  const auto window = window_days_of(context);
  return json_answer(json::to_json(reports::k8s_governance_report_from_store(open_request_store(context), window)));
}

ApiResponse handle_api_reports_k8s_action_plan(const RouteContext& context) {
  const auto window = window_days_of(context);
  return json_answer(json::to_json(reports::k8s_action_plan_response(
      reports::k8s_governance_report_from_store(open_request_store(context), window))));
}

ApiResponse handle_api_reports_ai_governance(const RouteContext& context) {
  const auto window = window_days_of(context);
  return json_answer(json::to_json(reports::ai_governance_report_from_store(open_request_store(context), window)));
}

ApiResponse handle_api_k8s_findings(const RouteContext& context) {
  return json_answer(json::to_json(k8s::filter_k8s_findings(store::get_scan_results(open_request_store(context)))));
}

}  // namespace veydrin::api
