#pragma once
// Why a finding was flagged, what supports it, what to confirm before acting, how to read its
// cost, how sure the scanner is and how soon someone should look: six short texts the page shows
// beside each finding. Keyword rules over the resource type and the scanner's details sentence,
// with the suggested action, the cost and the finding's lifecycle; every input gives six texts.
#include <optional>
#include <string>
#include <string_view>

#include "core/model/wasted_resource.h"

namespace veydrin::reports {

struct FindingExplanation {
  std::string detection_reason;
  std::string evidence_summary;
  std::string action_caution;
  std::string estimation_rationale;
  std::string confidence_level;  // "high", "medium" or "low"
  std::string review_priority;   // "urgent", "high", "medium" or "low"

  bool operator==(const FindingExplanation&) const = default;
};

// What the finding's lifecycle record says; all false and no status when it has none.
struct LifecycleFacts {
  std::optional<std::string_view> status;
  bool owner_assigned = false;
  bool overdue = false;
  bool reopened = false;
};

FindingExplanation build_finding_explanation(const WastedResource& finding, const LifecycleFacts& lifecycle);

// The last two of the six, as build_finding_explanation gives them, without writing the texts.
struct FindingRanks {
  std::string confidence_level;
  std::string review_priority;
};
FindingRanks rank_finding(const WastedResource& finding, const LifecycleFacts& lifecycle);

}  // namespace veydrin::reports
