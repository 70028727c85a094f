#include "app/reports/finding_explanation.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/json/number_format.h"
#include "core/text/keyword_groups.h"
#include "core/text/utf8.h"

namespace veydrin::reports {

namespace {

enum class Family { Compute, Snapshot, ObjectStorage, Traffic, Network, Database, Storage, Other };

struct FamilyRow {
  Family family;
  std::vector<std::string_view> keywords;
  std::string_view word;
  std::string_view label;
};

// Tested in this order; the first keyword found in the type decides. "instance" comes first,
// so an "RDS Instance" or a "DB instance" counts as compute.
const std::array<FamilyRow, 7> families{{
    {Family::Compute,
     {"instance", "vm", "virtual machine", "compute", "ec2", "cloud host", "gke node", "ecs"},
     "compute",
     "compute resource"},
    {Family::Snapshot, {"snapshot"}, "snapshot", "snapshot set"},
    {Family::ObjectStorage,
     {"bucket", "multipart upload", "object version"},
     "object storage",
     "object storage dataset"},
    {Family::Traffic, {"load balancer", "nat gateway", "blb"}, "traffic", "traffic resource"},
    {Family::Network, {"public ip", "floating ip", "eip", "external ip", "ip"}, "network", "network allocation"},
    {Family::Database, {"rds", "database"}, "database", "database resource"},
    {Family::Storage,
     {"volume", "disk", "storage", "ebs", "managed disk", "cloud disk", "block storage"},
     "storage",
     "storage asset"},
}};

constexpr std::string_view orphan_keywords[] = {"unattached", "unassigned", "detached",
                                                "orphan",     "unbound",    "unused static ip"};
constexpr std::string_view idle_keywords[] = {"idle",  "stopped",          "low usage",       "utilization <",
                                              "cpu <", "0 bytes / 7 days", "no backend pools"};
constexpr std::string_view retention_keywords[] = {"no lifecycle",      "older than",           "old ",
                                                   "cold data",         "archive tier",         "glacier",
                                                   "multipart uploads", "object versions older"};
constexpr std::string_view stateful_keywords[] = {"production", "primary",  "database",
                                                  "stateful",   "rollback", "recovery"};

template <class Keywords>
bool contains_any(std::string_view text, const Keywords& keywords) {
  for (std::string_view keyword : keywords)
    if (text.find(keyword) != std::string_view::npos) return true;
  return false;
}

// The families' keywords and the details' signals, each looked for in one pass over the text.
std::vector<text::KeywordGroups::Keyword> anywhere(std::span<const std::string_view> words) {
  std::vector<text::KeywordGroups::Keyword> out;
  for (std::string_view word : words) out.push_back({word});
  return out;
}

const text::KeywordGroups& family_keywords() {
  static const text::KeywordGroups groups = [] {
    std::vector<std::vector<text::KeywordGroups::Keyword>> rows;
    for (const FamilyRow& row : families) rows.push_back(anywhere(row.keywords));
    return text::KeywordGroups(rows);
  }();
  return groups;
}

enum Signal : std::size_t { kOrphan, kIdle, kRetention };

const text::KeywordGroups& signal_keywords() {
  static const text::KeywordGroups groups(
      {anywhere(orphan_keywords), anywhere(idle_keywords), anywhere(retention_keywords)});
  return groups;
}

bool one_of(Family family, std::initializer_list<Family> set) {
  for (Family f : set)
    if (f == family) return true;
  return false;
}

// Fills each {} of the template from left to right.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 64);
  auto value = values.begin();
  for (std::size_t at = pattern.find("{}"); at != std::string_view::npos && value != values.end();
       at = pattern.find("{}")) {
    out.append(pattern.substr(0, at)).append(*value++);
    pattern.remove_prefix(at + 2);
  }
  out.append(pattern);
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

constexpr std::string_view delete_stateful =
    "Delete only after confirming this asset is not part of a production, stateful, or recovery path.";

std::string action_caution(std::string_view action, Family family, std::string_view details_key) {
  if (action == "DELETE") {
    if (contains_any(details_key, stateful_keywords)) return std::string(delete_stateful);
    if (one_of(family, {Family::Network, Family::Traffic}))
      return "Delete only after confirming no ingress, egress, routing rule, firewall policy, or DNS dependency still "
             "points to this resource.";
    if (one_of(family, {Family::Storage, Family::ObjectStorage}))
      return "Delete only after confirming retention, restore, and owner handoff requirements are already satisfied.";
    if (one_of(family, {Family::Database, Family::Snapshot})) return std::string(delete_stateful);
    return "Delete only after confirming no active workload, retention policy, or recovery plan still depends on this "
           "asset.";
  }
  if (action == "ARCHIVE") {
    if (one_of(family, {Family::Storage, Family::ObjectStorage, Family::Snapshot}))
      return "Confirm retention policy, restore time objective, and access frequency before moving this data to a "
             "colder tier.";
    return "Confirm retention, restore expectations, and access frequency before moving this item to a colder tier.";
  }
  if (action == "RIGHTSIZE") {
    if (one_of(family, {Family::Compute, Family::Database}))
      return "Validate performance headroom, peak usage pattern, and rollback path before resizing live capacity.";
    return "Validate performance headroom, traffic pattern, and change window before resizing.";
  }
  return "Review owner intent and operational context before applying the suggested action.";
}

// The case-folded texts of a finding, kept apart from its signals so that a loop over many
// findings reuses their memory.
struct FoldedTexts {
  std::string type_key;
  std::string details_key;
};

// What the rules read from a finding: its texts trimmed and case-folded (in `FoldedTexts`), the
// family its type belongs to and the signals its details sentence shows.
struct Signals {
  std::string_view type_text;
  std::string_view type_key;
  std::string_view details_text;
  std::string_view details_key;
  std::string action;
  double cost = 0;
  Family family = Family::Other;
  std::string_view family_word = "resource";
  std::string_view family_label;
  bool orphan = false;
  bool idle = false;
  bool retention = false;
  bool kept_data = false;
};

Signals read_signals(const WastedResource& finding, FoldedTexts& folded) {
  Signals s;
  s.type_text = text::trim(finding.resource_type);
  text::to_lower_unicode(s.type_text, folded.type_key);
  s.type_key = folded.type_key;
  s.details_text = text::trim(finding.details);
  text::to_lower_unicode(s.details_text, folded.details_key);
  s.details_key = folded.details_key;
  s.action = text::to_upper_unicode(text::trim(finding.action_type));
  s.cost = finding.estimated_monthly_cost;
  s.family_label = s.type_key.empty() ? std::string_view("resource") : s.type_key;
  if (const std::size_t row = family_keywords().first_in(s.type_key); row < families.size()) {
    s.family = families[row].family;
    s.family_word = families[row].word;
    s.family_label = families[row].label;
  }
  const std::uint64_t signals = signal_keywords().all_in(s.details_key);
  s.orphan = (signals & (1U << kOrphan)) != 0;
  s.idle = (signals & (1U << kIdle)) != 0;
  s.retention = (signals & (1U << kRetention)) != 0;
  s.kept_data = one_of(s.family, {Family::Storage, Family::ObjectStorage, Family::Snapshot});
  return s;
}

// How sure the scanner is and how soon someone should look.
FindingRanks rank(const Signals& s, const LifecycleFacts& lifecycle) {
  const std::string status = lifecycle.status ? ascii_lower(text::trim(*lifecycle.status)) : std::string();
  FindingRanks out;
  if (s.details_text.empty()) {
    out.confidence_level = "low";
  } else if (s.orphan && one_of(s.family, {Family::Storage, Family::Network, Family::Traffic, Family::ObjectStorage})) {
    out.confidence_level = "high";
  } else if (s.idle &&
             (s.action == "RIGHTSIZE" || one_of(s.family, {Family::Compute, Family::Network, Family::Traffic}))) {
    out.confidence_level = "medium";
  } else if (s.retention && s.kept_data) {
    out.confidence_level = "medium";
  } else if (s.action == "DELETE") {
    out.confidence_level = "medium";
  } else {
    out.confidence_level = "low";
  }

  const bool high = out.confidence_level == "high";
  const bool sure = high || out.confidence_level == "medium";
  const bool open_status =
      status.empty() || status == "detected" || status == "triaged" || status == "assigned" || status == "in_progress";
  if (lifecycle.overdue) {
    out.review_priority = "urgent";
  } else if (lifecycle.reopened) {
    out.review_priority = lifecycle.owner_assigned ? "high" : "urgent";
  } else if (!lifecycle.owner_assigned && open_status && sure) {
    out.review_priority = "high";
  } else if (high && s.action == "DELETE" && s.cost >= 1000 &&
             one_of(s.family, {Family::Storage, Family::Network, Family::Traffic, Family::ObjectStorage})) {
    out.review_priority = "urgent";
  } else if (s.cost >= 500 && sure) {
    out.review_priority = "high";
  } else if (s.action == "DELETE" && high) {
    out.review_priority = "high";
  } else if (s.action == "RIGHTSIZE" && s.cost >= 200) {
    out.review_priority = "high";
  } else if (status == "in_progress" || sure || s.cost > 0 || one_of(s.family, {Family::Database, Family::Snapshot})) {
    out.review_priority = "medium";
  } else {
    out.review_priority = "low";
  }
  return out;
}

}  // namespace

FindingExplanation build_finding_explanation(const WastedResource& finding, const LifecycleFacts& lifecycle) {
  FoldedTexts folded;
  const Signals s = read_signals(finding, folded);
  const auto& [type_text, type_key, details_text, details_key, action, cost, family, family_word, family_label, orphan,
               idle, retention, kept_data] = s;
  const std::string_view provider = text::trim(finding.provider);
  const std::string provider_word = provider.empty() ? "provider" : text::to_upper_unicode(provider);

  FindingExplanation out;
  if (details_text.empty()) {
    out.detection_reason =
        fill("{} was flagged because the scan found a likely {} optimization candidate for a {} action.",
             {type_text, family_word, action});
    out.evidence_summary =
        fill("Evidence came from the current {} scan result and the matched action type {}.", {provider_word, action});
  } else {
    if (orphan) {
      out.detection_reason = fill(
          "{} was flagged because this {} appears to be allocated but not attached to an active workload or routing "
          "path.",
          {type_text, family_label});
    } else if (idle && family == Family::Compute) {
      out.detection_reason = fill(
          "{} was flagged because recent runtime signals suggest this compute capacity is idle or materially "
          "underused.",
          {type_text});
    } else if (idle && family == Family::Traffic) {
      out.detection_reason = fill(
          "{} was flagged because this traffic-handling resource appears provisioned without enough active backend or "
          "traffic demand.",
          {type_text});
    } else if (idle) {
      out.detection_reason = fill(
          "{} was flagged because scan signals suggest this {} is idle, oversized, or underused for its current state.",
          {type_text, family_label});
    } else if (retention && kept_data) {
      out.detection_reason =
          fill("{} was flagged because retention, tiering, or cleanup controls look weaker than expected for this {}.",
               {type_text, family_label});
    } else {
      out.detection_reason =
          fill("{} was flagged because the current scan matched a {} waste pattern for this resource type.",
               {type_text, family_word});
    }
    out.evidence_summary = fill("Evidence from the current {} scan: {}", {provider_word, details_text});
  }

  out.action_caution = action_caution(action, family, details_key);

  // A cost that is not a number fails every comparison, so it counts as unavailable.
  out.estimation_rationale =
      cost > 0 ? fill(
                     "Estimated monthly impact is {} based on the scanner's {} heuristics for this {} and its observed "
                     "state.",
                     {json::format_fixed(cost, 2), provider_word, family_label})
               : "Estimated monthly impact is currently zero or unavailable; treat this as a control or hygiene signal "
                 "first.";

  FindingRanks ranks = rank(s, lifecycle);
  out.confidence_level = std::move(ranks.confidence_level);
  out.review_priority = std::move(ranks.review_priority);
  return out;
}

FindingRanks rank_finding(const WastedResource& finding, const LifecycleFacts& lifecycle) {
  // Ranking runs over every finding of a list on a few threads; each keeps its folded texts.
  thread_local FoldedTexts folded;
  return rank(read_signals(finding, folded), lifecycle);
}

}  // namespace veydrin::reports
