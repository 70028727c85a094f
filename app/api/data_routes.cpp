#include "app/api/data_routes.h"

#include <algorithm>
#include <charconv>

#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/api/list_paging.h"
#include "app/api/query_reader.h"
#include "app/base/runtime.h"
#include "app/jobs/check_failure_records.h"
#include "app/store/audit_log.h"
#include "app/store/scan_results.h"
#include "app/store_commands/scan_history_commands.h"
#include "core/json/value.h"
#include "core/json/writer.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiMarkHandledRequest {
  std::optional<std::string> provider;
  std::optional<std::string> note;
  // The finding's account: the mark is then that account's finding's alone.
  std::optional<std::string> account_id;
};

constexpr auto json_record(json::Type<ApiMarkHandledRequest>) {
  using T = ApiMarkHandledRequest;
  return json::record("ApiMarkHandledRequest",
                      std::tuple{json::optional("provider", &T::provider), json::optional("note", &T::note),
                                 json::optional("account_id", &T::account_id)});
}

constexpr std::uint64_t max_findings_page = 250;
constexpr std::uint64_t max_list_page = 200;

PageRequest page_of(const ApiListQuery& query) { return {query.cursor, query.limit, query.envelope}; }

// Nothing when the stored text is not JSON.
json::Value parsed_or_null(std::string_view text) {
  try {
    return json::parse(text);
  } catch (const json::Error&) {
    return nullptr;
  }
}

// The path's `history_id`: a signed 64-bit decimal, or the path is refused before the store opens.
std::optional<std::int64_t> history_id_of(const RouteContext& context) {
  const std::string& text = context.params["history_id"];
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

ApiResponse bad_history_id() { return path_refusal("path parameter `history_id` is not a 64-bit whole number"); }

}  // namespace

ApiResponse handle_api_list_findings(const RouteContext& context) {
  const ApiListQuery query = ApiListQuery::read(context.request.query);
  const std::vector<WastedResource> findings = store::get_scan_results(open_request_store(context));
  // Findings are generic objects: members in key order.
  const auto write_finding = [&](std::string& out, std::size_t i) { out += json::dump(json::to_value(findings[i])); };
  return json_answer(page_answer(findings.size(), write_finding, page_of(query), max_findings_page));
}

ApiResponse handle_api_list_handled_findings(const RouteContext& context) {
  return json_answer(json::to_json(store::get_handled_resources(open_request_store(context))));
}

ApiResponse handle_api_mark_finding_handled(const RouteContext& context) {
  const std::string& resource_id = context.params["resource_id"];
  auto body = read_json_body<ApiMarkHandledRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const auto& request = std::get<ApiMarkHandledRequest>(body);
  if (text::trim(resource_id).empty()) return api_error(400, "resource_id cannot be empty.");
  std::string provider = "unknown";
  if (request.provider && !text::trim(*request.provider).empty()) provider = std::string(text::trim(*request.provider));
  store::mark_resource_handled(open_request_store(context), resource_id, provider, request.note, request.account_id);
  json::Value answer = json::Value::object();
  answer["provider"] = provider;
  answer["resource_id"] = resource_id;
  answer["status"] = "handled";
  return json_answer(json::dump(answer));
}

ApiResponse handle_api_list_scan_history(const RouteContext& context) {
  const ApiListQuery query = ApiListQuery::read(context.request.query);
  std::vector<store::ScanHistoryItem> rows = store::get_scan_history(open_request_store(context));
  if (query.status && !text::trim(*query.status).empty()) {
    const std::string wanted = text::to_lower_ascii(text::trim(*query.status));
    std::erase_if(rows, [&](const store::ScanHistoryItem& row) { return text::to_lower_ascii(row.status) != wanted; });
  }
  std::stable_sort(rows.begin(), rows.end(), [](const store::ScanHistoryItem& a, const store::ScanHistoryItem& b) {
    return a.scanned_at > b.scanned_at;
  });
  std::vector<std::string> items;
  items.reserve(rows.size());
  for (store::ScanHistoryItem& row : rows) {
    items.push_back(json::dump(json::to_value(store_commands::map_scan_history_summary(std::move(row)))));
  }
  return json_answer(page_answer(items, page_of(query), max_list_page));
}

ApiResponse handle_api_get_scan_history_item(const RouteContext& context) {
  const auto id = history_id_of(context);
  if (!id) return bad_history_id();
  const std::vector<store::ScanHistoryItem> rows = store::get_scan_history(open_request_store(context));
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& item) { return item.id == *id; });
  if (row == rows.end()) return api_error(404, "scan history id not found");
  json::Value meta = row->scan_meta ? parsed_or_null(*row->scan_meta) : json::Value(nullptr);
  // The detail keeps its own member order; values inside it are generic (key order).
  std::string text;
  json::Writer out(text);
  out.begin_object();
  out.key("id");
  out.integer(row->id);
  out.key("scanned_at");
  out.integer(row->scanned_at);
  out.key("total_waste");
  out.number(row->total_waste);
  out.key("resource_count");
  out.integer(row->resource_count);
  out.key("status");
  out.string(row->status);
  out.key("results");
  out.raw(json::dump(parsed_or_null(row->results_json)));
  out.key("scan_meta");
  out.raw(json::dump(meta));
  out.key("check_failures");
  json::Codec<std::vector<jobs::CheckFailure>>::write(out, jobs::scan_meta_check_failures(row->scan_meta));
  out.end_object();
  return json_answer(std::move(text));
}

ApiResponse handle_api_delete_scan_history_item(const RouteContext& context) {
  const auto id = history_id_of(context);
  if (!id) return bad_history_id();
  const store::StorePool pool = open_request_store(context);
  try {
    store::delete_scan_history(pool, *id);
  } catch (...) {
    return api_error(400, base::current_exception_text());
  }
  json::Value answer = json::Value::object();
  answer["id"] = *id;
  answer["status"] = "deleted";
  return json_answer(json::dump(answer));
}

ApiResponse handle_api_list_events(const RouteContext& context) {
  const QueryReader query(context.request.query);
  const PageRequest request{query.text("cursor"), query.unsigned_number("limit"), query.flag("envelope")};
  const NumberedPage page = numbered_page(request, query.signed_number("page"), max_list_page);
  const auto rows = store::get_audit_logs(open_request_store(context), std::nullopt, std::nullopt,
                                          static_cast<std::int64_t>(page.limit), page.offset);
  std::vector<std::string> items;
  items.reserve(rows.size());
  for (const store::AuditLog& row : rows) items.push_back(json::dump(json::to_value(row)));
  return json_answer(numbered_page_answer(items, page));
}

}  // namespace veydrin::api
