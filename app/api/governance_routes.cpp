#include "app/api/governance_routes.h"

#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/api/list_paging.h"
#include "app/api/query_reader.h"
#include "app/governance/finding_lifecycle.h"
#include "app/governance/finding_owners.h"
#include "app/governance/handoff_packages.h"
#include "app/governance/org_units.h"
#include "app/store/governance_records.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiDeactivateOwnerRequest {
  std::optional<std::string> transfer_to_owner_id;
};

constexpr auto json_record(json::Type<ApiDeactivateOwnerRequest>) {
  using T = ApiDeactivateOwnerRequest;
  return json::record("ApiDeactivateOwnerRequest",
                      std::tuple{json::optional("transfer_to_owner_id", &T::transfer_to_owner_id)});
}

constexpr std::uint64_t max_list_page = 200;

governance::OpenStore store_of(const RouteContext& context) {
  return [&context] { return open_request_store(context); };
}

// Runs an operation and answers its record, or its refusal in the API's error form.
template <class Operation>
ApiResponse answer_of(Operation&& operation) {
  try {
    return json_answer(json::to_json(operation()));
  } catch (const governance::Refusal& refusal) {
    return api_error(refusal.status(), refusal.what());
  }
}

}  // namespace

ApiResponse handle_api_list_finding_lifecycle(const RouteContext& context) {
  return json_answer(json::to_json(store::list_finding_lifecycle(open_request_store(context))));
}

ApiResponse handle_api_get_finding_lifecycle_summary(const RouteContext& context) {
  return json_answer(json::to_json(
      governance::summarize_finding_lifecycle(store::list_finding_lifecycle(open_request_store(context)))));
}

ApiResponse handle_api_update_finding_lifecycle(const RouteContext& context) {
  auto body = read_json_body<governance::ApiFindingLifecycleUpdateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  return answer_of([&] {
    return governance::update_finding_lifecycle(store_of(context), context.params["resource_id"],
                                                std::get<governance::ApiFindingLifecycleUpdateRequest>(body));
  });
}

ApiResponse handle_api_list_finding_owners(const RouteContext& context) {
  return json_answer(json::to_json(store::list_finding_owners(open_request_store(context))));
}

ApiResponse handle_api_upsert_finding_owner(const RouteContext& context) {
  auto body = read_json_body<governance::FindingOwnerUpsert>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  return answer_of([&] {
    return governance::upsert_finding_owner_record(store_of(context), std::get<governance::FindingOwnerUpsert>(body),
                                                   "id and display_name are required.");
  });
}

ApiResponse handle_api_deactivate_finding_owner(const RouteContext& context) {
  auto body = read_json_body<ApiDeactivateOwnerRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const std::string owner(text::trim(context.params["owner_id"]));
  if (owner.empty()) return api_error(400, "owner_id is required.");
  return answer_of([&] {
    return governance::deactivate_finding_owner_record(store_of(context), owner,
                                                       std::get<ApiDeactivateOwnerRequest>(body).transfer_to_owner_id);
  });
}

ApiResponse handle_api_list_org_units(const RouteContext& context) {
  return json_answer(json::to_json(store::list_org_units(open_request_store(context))));
}

ApiResponse handle_api_upsert_org_unit(const RouteContext& context) {
  auto body = read_json_body<governance::OrgUnitUpsert>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  return answer_of([&] {
    return governance::upsert_org_unit_record(store_of(context), std::get<governance::OrgUnitUpsert>(body),
                                              "id and name are required.");
  });
}

ApiResponse handle_api_org_unit_lifecycle_summary(const RouteContext& context) {
  return json_answer(json::to_json(governance::org_unit_lifecycle_summary(open_request_store(context))));
}

ApiResponse handle_api_create_handoff_package(const RouteContext& context) {
  auto body = read_json_body<governance::ApiHandoffPackageCreateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const auto& request = std::get<governance::ApiHandoffPackageCreateRequest>(body);
  if (text::is_blank(request.scope_type) || text::is_blank(request.audience)) {
    return api_error(400, "scope_type and audience are required");
  }
  if (text::is_blank(request.summary_text) || text::is_blank(request.findings_csv) ||
      text::is_blank(request.manifest_json)) {
    return api_error(400, "summary_text, findings_csv, and manifest_json are required");
  }
  return json_answer(json::to_json(governance::create_handoff_package(open_request_store(context), request)));
}

ApiResponse handle_api_list_handoff_packages(const RouteContext& context) {
  const QueryReader query(context.request.query);
  const PageRequest page{query.text("cursor"), query.unsigned_number("limit"), query.flag("envelope")};
  std::vector<std::string> items;
  for (store::HandoffPackageRecord& record : store::list_handoff_packages(open_request_store(context))) {
    // Listed summaries are generic values: members in key order.
    items.push_back(json::dump(json::to_value(governance::map_handoff_package_summary(std::move(record)))));
  }
  return json_answer(page_answer(items, page, max_list_page));
}

ApiResponse handle_api_get_handoff_package(const RouteContext& context) {
  auto record = store::get_handoff_package(open_request_store(context), context.params["package_id"]);
  if (!record) return api_error(404, "handoff package id not found");
  return json_answer(json::to_json(governance::map_handoff_package_detail(std::move(*record))));
}

}  // namespace veydrin::api
