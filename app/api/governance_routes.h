#pragma once
// The governance routes: finding lifecycle records and their update, finding owners,
// organisation units with their lifecycle summary, and handoff packages. Each calls the same
// operation as the page's command; refusals answer {"error"} with their status.
#include "app/api/router.h"

namespace veydrin::api {

ApiResponse handle_api_list_finding_lifecycle(const RouteContext& context);
ApiResponse handle_api_get_finding_lifecycle_summary(const RouteContext& context);
ApiResponse handle_api_update_finding_lifecycle(const RouteContext& context);

ApiResponse handle_api_list_finding_owners(const RouteContext& context);
ApiResponse handle_api_upsert_finding_owner(const RouteContext& context);
ApiResponse handle_api_deactivate_finding_owner(const RouteContext& context);

ApiResponse handle_api_list_org_units(const RouteContext& context);
ApiResponse handle_api_upsert_org_unit(const RouteContext& context);
ApiResponse handle_api_org_unit_lifecycle_summary(const RouteContext& context);

ApiResponse handle_api_create_handoff_package(const RouteContext& context);
ApiResponse handle_api_list_handoff_packages(const RouteContext& context);
ApiResponse handle_api_get_handoff_package(const RouteContext& context);

}  // namespace veydrin::api
