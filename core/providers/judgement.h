#pragma once
// A check's judgement of one resource, made the same way by the scan and by the cleanup that
// reads the resource again before it acts: the finding it makes (whatever its advice), or why it
// makes none, in the user's words. What the judgement could not read goes to the caller's
// unjudged records.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/providers/check_table.h"

namespace veydrin {

struct Judgement {
  std::optional<WastedResource> finding;
  std::string kept;  // why there is no finding ("in use: attached to vm1"); empty with a finding

  static Judgement keep(std::string why) { return {std::nullopt, std::move(why)}; }
  static Judgement find(WastedResource found) { return {std::move(found), {}}; }
};

// The scan's side: a finding goes to the check's result.
inline void add_judged(CheckResult& out, Judgement judgement) {
  if (judgement.finding) out.found.push_back(std::move(*judgement.finding));
}

// The cleanup's side: deletes through `remove` only when the fresh judgement still advises
// DELETE and read everything it needed; otherwise the resource is left with the reason.
inline CleanupResult clean_when_still_unused(const Judgement& judgement, const std::vector<Unjudged>& unjudged,
                                             const std::function<void()>& remove) {
  if (!unjudged.empty()) return {false, "could not be checked again: " + unjudged_text(unjudged)};
  if (!judgement.finding) return {false, judgement.kept.empty() ? "no longer shown unused" : judgement.kept};
  if (judgement.finding->action_type != "DELETE")
    return {false, "no longer shown unused (" + judgement.finding->action_type + "): " + judgement.finding->details};
  remove();
  return {true, {}};
}

inline CleanupResult no_longer_found() { return {false, "no longer found"}; }

}  // namespace veydrin
