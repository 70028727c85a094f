#pragma once
// The webhook subscription routes: list, create, delete and a signed test delivery.
#include "app/api/router.h"

namespace veydrin::api {

ApiResponse handle_api_list_webhooks(const RouteContext& context);
ApiResponse handle_api_create_webhook(const RouteContext& context);
ApiResponse handle_api_delete_webhook(const RouteContext& context);
ApiResponse handle_api_test_webhook(const RouteContext& context);

}  // namespace veydrin::api
