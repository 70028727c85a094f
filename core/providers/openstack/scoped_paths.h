#pragma once
// OpenStack compute APIs (OpenStack clouds and Rackspace) may serve a listing below the project
// (tenant) id: with a project id each candidate path is tried there first, then unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "core/json/lenient.h"

namespace veydrin::openstack {

// Each path with a leading "/"; with a project id, "/{project}{path}" before it. The project id
// is percent-encoded as one path segment.
std::vector<std::string> scoped_paths(std::string_view project_id, const json::lenient::Names& paths);

}  // namespace veydrin::openstack
