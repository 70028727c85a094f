#pragma once
// What one check gives back: the findings it could judge, and what it could not judge (a figure
// or a detail whose request was refused, answered an error or was cut short). Something unjudged
// is never clean: the scan counts the check as failed and records why, and keeps its findings.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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

// Adds that `what` of `resource` could not be read: "{resource} {what}: {reason}". A request about
// the resource added last joins its entry ("i-1 CPUUtilization, NetworkIn"), so a resource counts
// once however many of its requests fail.
void add_unjudged(std::vector<Unjudged>& unjudged, const std::string& resource, std::string_view what,
                  std::string reason);

// A member a judgement needs: `value` when the answer gave it (not empty); otherwise adds
// "{resource} {what}: not given" and gives nullopt, so the resource is unjudged, never clean.
std::optional<std::string> given_or_unjudged(std::string value, std::vector<Unjudged>& unjudged,
                                             const std::string& resource, std::string_view what);

}  // namespace veydrin
