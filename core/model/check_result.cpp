#include "core/model/check_result.h"

#include <algorithm>

namespace veydrin {

std::optional<std::size_t> unjudged_count(const std::vector<Unjudged>& unjudged) {
  std::size_t total = 0;
  for (const auto& entry : unjudged) {
    if (!entry.count) return std::nullopt;
    total += *entry.count;
  }
  return total;
}

std::string unjudged_text(const std::vector<Unjudged>& unjudged) {
  std::string reasons;
  for (const auto& entry : unjudged) {
    if (!reasons.empty()) reasons += "; ";
    if (!entry.request.empty()) reasons += entry.request + ": ";
    reasons += entry.reason;
  }
  const auto count = unjudged_count(unjudged);
  std::string text = count ? std::to_string(*count) + " resource(s) could not be checked: " : "could not be checked: ";
  return text + reasons;
}

std::vector<Unjudged> unjudged_from_notes(std::vector<std::string> notes) {
  std::vector<Unjudged> out;
  std::string last_resource;
  for (auto& note : notes) {
    const auto colon = note.find(": ");
    std::string request = colon == std::string::npos ? "" : note.substr(0, colon);
    std::string reason = colon == std::string::npos ? std::move(note) : note.substr(colon + 2);
    // Notes of one resource in a row ("i-1 CPUUtilization", "i-1 NetworkIn") are one resource.
    const std::string resource = request.substr(0, request.find(' '));
    if (!out.empty() && !resource.empty() && resource == last_resource) {
      Unjudged& same = out.back();
      same.request += ", " + request.substr(std::min(request.size(), resource.size() + 1));
      if (same.reason != reason) same.reason += "; " + reason;
      continue;
    }
    last_resource = resource;
    out.push_back({1, std::move(reason), std::move(request)});
  }
  return out;
}

}  // namespace veydrin
