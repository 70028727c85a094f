#include "core/model/check_result.h"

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

void add_unjudged(std::vector<Unjudged>& unjudged, const std::string& resource, std::string_view what,
                  std::string reason) {
  if (!unjudged.empty() && !resource.empty()) {
    Unjudged& last = unjudged.back();
    if (last.count == 1 && last.request.starts_with(resource + " ")) {
      last.request += ", " + std::string(what);
      if (last.reason != reason) last.reason += "; " + reason;
      return;
    }
  }
  unjudged.push_back({1, std::move(reason), resource.empty() ? std::string(what) : resource + " " + std::string(what)});
}

std::optional<std::string> given_or_unjudged(std::string value, std::vector<Unjudged>& unjudged,
                                             const std::string& resource, std::string_view what) {
  if (!value.empty()) return value;
  add_unjudged(unjudged, resource, what, "not given");
  return std::nullopt;
}

}  // namespace veydrin
