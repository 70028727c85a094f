#include "core/providers/equinix/equinix_projects.h"

#include <stdexcept>

#include "core/net/url.h"
#include "core/providers/rest_template/template_scanner.h"

namespace veydrin::equinix {
namespace {

const rest_template::Names kWrappers = {"projects", "data", "result"};
const rest_template::Names kListKeys = {"projects", "items"};

}  // namespace

std::vector<std::string> parse_project_ids(const json::Value& reply) {
  std::vector<std::string> ids;
  for (const auto* item : rest_template::collect_item_refs(reply, kWrappers, kListKeys)) {
    std::string id = rest_template::str_field_path(*item, {"id", "project_id", "uuid"});
    if (!id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

std::vector<std::string> list_project_ids(const rest_template::TemplateScanner& scanner) {
  const auto& configured = scanner.credentials().project_id;
  if (!configured.empty()) return {configured};
  std::vector<std::string> ids;
  for (const auto& page : scanner.read_pages({"/projects?per_page=200", "/projects"}, kWrappers, kListKeys))
    for (auto& id : parse_project_ids(page)) ids.push_back(std::move(id));
  if (ids.empty()) throw std::runtime_error("No Equinix Metal projects found for this token");
  return ids;
}

std::vector<std::string> project_paths(std::string_view project_id, const rest_template::Names& templates) {
  return rest_template::fill_scope(templates, net::percent_encode(project_id));
}

}  // namespace veydrin::equinix
