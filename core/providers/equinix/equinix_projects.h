#pragma once
// Every Equinix Metal listing belongs to a project: the account's configured project, or else
// each project the token can see.
#include <string>
#include <string_view>
#include <vector>

#include "core/json/lenient.h"
#include "core/json/value.h"

namespace veydrin::rest_template {
class TemplateScanner;
}

namespace veydrin::equinix {

// The project ids a listing names, in order: the first usable "id", "project_id" or "uuid" of
// each item (a text that is not blank, or a whole number in decimal).
std::vector<std::string> parse_project_ids(const json::Value& reply);

// The configured project alone (nothing is sent); else the token's projects, every page read.
// Throws the request error, or "No Equinix Metal projects found for this token".
std::vector<std::string> list_project_ids(const rest_template::TemplateScanner& scanner);

// The path templates with "{}" replaced by the project id, percent-encoded as one segment.
std::vector<std::string> project_paths(std::string_view project_id, const json::lenient::Names& templates);

}  // namespace veydrin::equinix
