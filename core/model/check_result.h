#pragma once
// What one check gives back: the findings it could judge, and what it could not judge (a figure
// or a detail whose request was refused, answered an error or was cut short). Something unjudged
// is never clean: the scan counts the check as failed and records why, and keeps its findings.
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/wasted_resource.h"

namespace veydrin {

// Resources a check could not judge, and why.
struct Unjudged {
  std::optional<std::size_t> count;  // how many resources; nullopt when not known (a cut listing)
  std::string reason;                // the error or the missing fact
  std::string request;               // what was asked: "i-1 CPUUtilization", "lb-5 listeners"
};

struct CheckResult {
  std::vector<WastedResource> found;
  std::vector<Unjudged> unjudged;

  CheckResult() = default;
  // A check that judges everything it sees returns its findings alone.
  CheckResult(std::vector<WastedResource> findings) : found(std::move(findings)) {}  // NOLINT: the one adapter
  CheckResult(std::vector<WastedResource> findings, std::vector<Unjudged> not_judged)
      : found(std::move(findings)), unjudged(std::move(not_judged)) {}
};

// How many resources were left unjudged; nullopt when some entry's count is unknown.
std::optional<std::size_t> unjudged_count(const std::vector<Unjudged>& unjudged);

// The failure text of a check that left something unjudged: "{n} resource(s) could not be checked:
// {reason}", or "could not be checked: {reason}" when some count is unknown. Each reason is led by
// its request ("{request}: {reason}"); several are joined by "; ".
std::string unjudged_text(const std::vector<Unjudged>& unjudged);

// Notes written as "{resource} {what}: {reason}", as unjudged entries; notes of one resource in a
// row count once.
std::vector<Unjudged> unjudged_from_notes(std::vector<std::string> notes);

// Runs a check of a scanner that notes what it could not judge in a list of its own, and moves
// the notes this check added out of that list into the result.
template <class Check>
CheckResult with_notes(std::vector<std::string>& notes, const Check& check) {
  const std::size_t before = notes.size();
  std::vector<WastedResource> found;
  try {
    found = check();
  } catch (...) {
    notes.resize(before);
    throw;
  }
  std::vector<std::string> added(std::make_move_iterator(notes.begin() + static_cast<std::ptrdiff_t>(before)),
                                 std::make_move_iterator(notes.end()));
  notes.resize(before);
  return {std::move(found), unjudged_from_notes(std::move(added))};
}

}  // namespace veydrin
