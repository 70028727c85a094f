#include "core/model/check_result.h"

namespace veydrin {

std::string unjudged_text(const std::vector<Unjudged>& unjudged) {
  std::size_t total = 0;
  bool counted = true;
  std::string reasons;
  for (const auto& entry : unjudged) {
    if (entry.count)
      total += *entry.count;
    else
      counted = false;
    if (!reasons.empty()) reasons += "; ";
    if (!entry.request.empty()) reasons += entry.request + ": ";
    reasons += entry.reason;
  }
  std::string text = counted ? std::to_string(total) + " resource(s) could not be checked: " : "could not be checked: ";
  return text + reasons;
}

std::vector<Unjudged> unjudged_from_notes(std::vector<std::string> notes) {
  std::vector<Unjudged> out;
  out.reserve(notes.size());
  for (auto& note : notes) {
    const auto colon = note.find(": ");
    if (colon == std::string::npos)
      out.push_back({1, std::move(note), ""});
    else
      out.push_back({1, note.substr(colon + 2), note.substr(0, colon)});
  }
  return out;
}

}  // namespace veydrin
