#pragma once
// Generic JSON answers of Google APIs as the check files read them: members looked up by name
// (another JSON kind counts as absent), page tokens, and the aggregated lists of Compute Engine,
// whose `items` map scope names (zones/us-central1-a, regions/us-central1, global) to lists.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/providers/gcp/gcp_scanner.h"

namespace veydrin::gcp {

inline std::string page_token(const json::Value& page) {
  const json::Value* next = json::member(page, "nextPageToken");
  return next && next->is_string() ? next->get<std::string>() : std::string();
}

// `text` with every occurrence of `part` removed.
inline std::string remove_all(std::string text, std::string_view part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

// Every resource of an aggregated list ("/aggregated/disks", member "disks"), all pages, scopes
// in ascending byte order and resources in answer order within a scope. A scope the answer could
// not reach (named in `unreachables`, or carrying the warning code UNREACHABLE) comes back
// unjudged, with no count: what it holds is unknown, not empty.
inline std::vector<Unjudged> for_each_aggregated(
    const GcpScanner& scanner, std::string_view path, std::string_view list_member,
    const std::function<void(const std::string& scope, const json::Value&)>& visit) {
  std::string token = scanner.get_token();
  std::map<std::string, std::vector<json::Value>> scopes;
  std::map<std::string, std::string> unreachable;  // scope -> why
  scanner.for_each_page(token, scanner.compute_url(path), [&](const std::string& body) {
    json::Value page = json::parse(body);
    if (const json::Value* items = json::member(page, "items"); items && items->is_object())
      for (auto& [scope, value] : items->items()) {
        if (const json::Value* list = json::member(value, list_member); list && list->is_array())
          for (const auto& resource : *list) scopes[scope].push_back(resource);
        const json::Value* warning = json::member(value, "warning");
        const json::Value* code = warning ? json::member(*warning, "code") : nullptr;
        if (code && code->is_string() && code->get<std::string>() == "UNREACHABLE") {
          const json::Value* message = json::member(*warning, "message");
          unreachable[scope] = message && message->is_string() ? message->get<std::string>() : "unreachable";
        }
      }
    if (const json::Value* names = json::member(page, "unreachables"); names && names->is_array())
      for (const auto& name : *names)
        if (name.is_string()) unreachable.try_emplace(name.get<std::string>(), "unreachable");
    return page_token(page);
  });
  for (const auto& [scope, resources] : scopes)
    for (const auto& resource : resources) visit(scope, resource);
  std::vector<Unjudged> out;
  for (auto& [scope, why] : unreachable) out.push_back({std::nullopt, why, scope + " " + std::string(list_member)});
  return out;
}

}  // namespace veydrin::gcp
