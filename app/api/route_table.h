#pragma once
#include <span>

#include "app/api/router.h"

namespace veydrin::api {

// The routes of the local API, one row per method and path.
std::span<const RouteRow> route_table();

}  // namespace veydrin::api
