#include "core/providers/openstack/scoped_paths.h"

#include "core/net/url.h"

namespace veydrin::openstack {

std::vector<std::string> scoped_paths(std::string_view project_id, const json::lenient::Names& paths) {
  std::vector<std::string> out;
  const std::string project = project_id.empty() ? std::string() : "/" + net::percent_encode(project_id);
  for (auto p : paths) {
    std::string path(p);
    if (!path.starts_with('/')) path.insert(0, "/");
    if (!project.empty()) out.push_back(project + path);
    out.push_back(std::move(path));
  }
  return out;
}

}  // namespace veydrin::openstack
