#include "app/reports/finding_explanation.h"

#include <gtest/gtest.h>

#include <limits>

namespace veydrin::reports {
namespace {

// The recurring cautions, by what they ask to confirm.
constexpr const char* handoff =
    "Delete only after confirming retention, restore, and owner handoff requirements are already satisfied.";
constexpr const char* stateful =
    "Delete only after confirming this asset is not part of a production, stateful, or recovery path.";
constexpr const char* workload =
    "Delete only after confirming no active workload, retention policy, or recovery plan still depends on this asset.";
constexpr const char* routing =
    "Delete only after confirming no ingress, egress, routing rule, firewall policy, or DNS dependency still points to "
    "this resource.";
constexpr const char* restore_objective =
    "Confirm retention policy, restore time objective, and access frequency before moving this data to a colder "
    "tier.";
constexpr const char* owner_intent =
    "Review owner intent and operational context before applying the suggested action.";
constexpr const char* zero_impact =
    "Estimated monthly impact is currently zero or unavailable; treat this as a control or hygiene signal first.";

std::string impact(const char* cost, const char* provider, const char* label) {
  return std::string("Estimated monthly impact is ") + cost + " based on the scanner's " + provider +
         " heuristics for this " + label + " and its observed state.";
}

WastedResource finding(const char* type, const char* details, const char* provider, const char* action, double cost) {
  return {.id = "id",
          .provider = provider,
          .region = "r",
          .resource_type = type,
          .details = details,
          .estimated_monthly_cost = cost,
          .action_type = action};
}

TEST(FindingExplanation, RulesInTheirOrder) {
  const LifecycleFacts none;
  const WastedResource volume = finding("EBS Volume", "Unattached volume (100 GB)", "AWS", "DELETE", 8);
  const std::string volume_reason =
      "EBS Volume was flagged because this storage asset appears to be allocated but not attached to an active "
      "workload or routing path.";
  const std::string volume_evidence = "Evidence from the current AWS scan: Unattached volume (100 GB)";
  WastedResource costly_volume = volume;
  costly_volume.estimated_monthly_cost = 1200;
  const WastedResource backup = finding("Database Backup", "Manual copy kept", "GCP", "REVIEW", 0);
  const std::string backup_reason =
      "Database Backup was flagged because the current scan matched a database waste pattern for this resource type.";
  const std::string backup_evidence = "Evidence from the current GCP scan: Manual copy kept";

  struct Case {
    const char* name;
    WastedResource finding;
    LifecycleFacts lifecycle;
    FindingExplanation expected;
  };
  const Case cases[] = {
      {"worked example",
       volume,
       none,
       {volume_reason, volume_evidence, handoff, impact("8.00", "AWS", "storage asset"), "high", "high"}},
      {"an owner and a closing status leave the cost rule",
       costly_volume,
       {"verified", true},
       {volume_reason, volume_evidence, handoff, impact("1200.00", "AWS", "storage asset"), "high", "urgent"}},
      {"an open finding without owner comes first",
       costly_volume,
       {"detected"},
       {volume_reason, volume_evidence, handoff, impact("1200.00", "AWS", "storage asset"), "high", "high"}},
      {"overdue wins also when closed and reopened",
       volume,
       {"closed", true, true, true},
       {volume_reason, volume_evidence, handoff, impact("8.00", "AWS", "storage asset"), "high", "urgent"}},
      {"instance is compute before database",
       finding("RDS Instance", "Stopped Instance (20 GB)", "AWS", "DELETE", 50),
       none,
       {"RDS Instance was flagged because recent runtime signals suggest this compute capacity is idle or materially "
        "underused.",
        "Evidence from the current AWS scan: Stopped Instance (20 GB)", workload,
        impact("50.00", "AWS", "compute resource"), "medium", "high"}},
      {"retention on object storage",
       finding("S3 Bucket", "No lifecycle policy configured.", "Wasabi", "ARCHIVE", 12.5),
       {"assigned", true},
       {"S3 Bucket was flagged because retention, tiering, or cleanup controls look weaker than expected for this "
        "object storage dataset.",
        "Evidence from the current WASABI scan: No lifecycle policy configured.", restore_objective,
        impact("12.50", "WASABI", "object storage dataset"), "medium", "medium"}},
      {"empty details and provider",
       finding("Dedicated Host", " ", "", "rightsize", 250),
       {"closed", true},
       {"Dedicated Host was flagged because the scan found a likely resource optimization candidate for a RIGHTSIZE "
        "action.",
        "Evidence came from the current provider scan result and the matched action type RIGHTSIZE.",
        "Validate performance headroom, traffic pattern, and change window before resizing.",
        impact("250.00", "provider", "dedicated host"), "low", "high"}},
      {"an action with blanks and small letters",
       finding(" Elastic IP ", "Unassigned address", " aws ", " delete ", 3.6),
       {"closed", true},
       {"Elastic IP was flagged because this network allocation appears to be allocated but not attached to an active "
        "workload or routing path.",
        "Evidence from the current AWS scan: Unassigned address", routing, impact("3.60", "AWS", "network allocation"),
        "high", "high"}},
      {"a status in capitals is still open",
       finding("NAT Gateway", "Idle Traffic (0 Bytes / 7 Days)", "AWS", "INVESTIGATE", 32.85),
       {" In_Progress "},
       {"NAT Gateway was flagged because this traffic-handling resource appears provisioned without enough active "
        "backend or traffic demand.",
        "Evidence from the current AWS scan: Idle Traffic (0 Bytes / 7 Days)", owner_intent,
        impact("32.85", "AWS", "traffic resource"), "medium", "high"}},
      {"idle is tested before retention",
       finding("EBS Snapshot", "Stopped copy with no lifecycle", "AWS", "DELETE", 0),
       none,
       {"EBS Snapshot was flagged because scan signals suggest this snapshot set is idle, oversized, or underused for "
        "its current state.",
        "Evidence from the current AWS scan: Stopped copy with no lifecycle", stateful, zero_impact, "medium", "high"}},
      {"a database at no cost is still worth a look",
       backup,
       {"verified", true},
       {backup_reason, backup_evidence, owner_intent, zero_impact, "low", "medium"}},
      {"reopened with an owner",
       backup,
       {"verified", true, false, true},
       {backup_reason, backup_evidence, owner_intent, zero_impact, "low", "high"}},
      {"reopened without an owner",
       backup,
       {"verified", false, false, true},
       {backup_reason, backup_evidence, owner_intent, zero_impact, "low", "urgent"}},
      {"a production word asks for the stateful check",
       finding("Managed Disk", "Unattached production disk", "Azure", "DELETE", 1234.5),
       {"triaged", true},
       {"Managed Disk was flagged because this storage asset appears to be allocated but not attached to an active "
        "workload or routing path.",
        "Evidence from the current AZURE scan: Unattached production disk", stateful,
        impact("1234.50", "AZURE", "storage asset"), "high", "urgent"}},
      {"a cost that is not a number meets no threshold",
       finding("", "", "AWS", "RIGHTSIZE", std::numeric_limits<double>::quiet_NaN()),
       none,
       {" was flagged because the scan found a likely resource optimization candidate for a RIGHTSIZE action.",
        "Evidence came from the current AWS scan result and the matched action type RIGHTSIZE.",
        "Validate performance headroom, traffic pattern, and change window before resizing.", zero_impact, "low",
        "low"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build_finding_explanation(c.finding, c.lifecycle), c.expected) << c.name;
    const FindingRanks ranks = rank_finding(c.finding, c.lifecycle);
    EXPECT_EQ(ranks.confidence_level, c.expected.confidence_level) << c.name;
    EXPECT_EQ(ranks.review_priority, c.expected.review_priority) << c.name;
  }
}

}  // namespace
}  // namespace veydrin::reports
