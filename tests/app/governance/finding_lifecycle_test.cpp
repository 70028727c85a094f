// The transition rule as one table over every pair of statuses.
#include "app/governance/finding_lifecycle.h"

#include <gtest/gtest.h>

namespace {

using namespace veydrin;
using governance::apply_lifecycle_transition;
using governance::lifecycle_statuses;
using Times = std::array<std::optional<std::int64_t>, 4>;  // assigned, in progress, verified, closed

constexpr std::int64_t now = 500;

// Rows: from; columns: to, both in workflow order. '=' same status, 'x' allowed, '.' refused.
constexpr std::array<std::string_view, 6> allowed{
    "=xx...",  // detected
    "x=x...",  // triaged
    ".x=x..",  // assigned
    "..x=x.",  // in_progress
    "...x=x",  // verified
    ".xx..=",  // closed
};

Times times_of(const store::FindingLifecycleRecord& r) {
  return {r.assigned_at, r.in_progress_at, r.verified_at, r.closed_at};
}

using At = std::optional<std::int64_t>;
Times times(At assigned, At in_progress, At verified, At closed) { return {assigned, in_progress, verified, closed}; }

// Stage times after a move to `target` from a record that had 1, 2, 3, 4 (or none, when `had` is false).
Times expected_times(std::string_view target, bool had) {
  const auto kept = [&](std::int64_t was) { return had ? At(was) : At(now); };
  const At none;
  if (target == "assigned") return times(now, none, none, none);
  if (target == "in_progress") return times(kept(1), now, none, none);
  if (target == "verified") return times(kept(1), kept(2), now, none);
  if (target == "closed") return had ? times(1, 2, 3, now) : times(none, none, none, now);
  return times(none, none, none, none);  // detected, triaged
}

TEST(LifecycleTransition, EveryPairOfStatuses) {
  for (bool had_times : {true, false}) {
    for (std::size_t from = 0; from < 6; ++from) {
      for (std::size_t to = 0; to < 6; ++to) {
        const std::string_view source = lifecycle_statuses[from], target = lifecycle_statuses[to];
        SCOPED_TRACE(std::string(source) + " -> " + std::string(target) + (had_times ? " with times" : ""));
        store::FindingLifecycleRecord record{.resource_id = "r",
                                             .provider = "AWS",
                                             .status = std::string(source),
                                             .owner_id = "o",
                                             .due_at = 9,
                                             .reopen_reason = "old",
                                             .evidence_note = "e",
                                             .created_at = 7,
                                             .updated_at = 8};
        if (had_times)
          std::tie(record.assigned_at, record.in_progress_at, record.verified_at, record.closed_at) =
              std::tuple(1, 2, 3, 4);
        const store::FindingLifecycleRecord before = record;
        const auto refusal = apply_lifecycle_transition(record, target, now, "why");
        switch (allowed[from][to]) {
          case '=':
            EXPECT_FALSE(refusal);
            EXPECT_EQ(record, before);
            break;
          case '.':
            EXPECT_EQ(refusal, "invalid lifecycle transition: " + std::string(source) + " -> " + std::string(target));
            EXPECT_TRUE(refusal->starts_with(governance::transition_refusal_prefix));
            EXPECT_EQ(record, before);
            break;
          default:
            ASSERT_FALSE(refusal) << *refusal;
            EXPECT_EQ(record.status, target);
            EXPECT_EQ(times_of(record), expected_times(target, had_times));
            EXPECT_EQ(record.reopen_reason, source == "closed" ? "why" : "old");
            EXPECT_EQ(record.owner_id, "o");
            EXPECT_EQ(record.due_at, 9);
            EXPECT_EQ(record.evidence_note, "e");
            EXPECT_EQ(record.created_at, 7);
            EXPECT_EQ(record.updated_at, 8);
        }
      }
    }
  }
}

TEST(LifecycleTransition, ReopenNeedsAReason) {
  for (std::string_view target : {"triaged", "assigned"}) {
    store::FindingLifecycleRecord record{.status = "closed", .closed_at = 4};
    const store::FindingLifecycleRecord before = record;
    EXPECT_EQ(apply_lifecycle_transition(record, target, now, std::nullopt),
              "reopen_reason is required when moving a closed finding back to triaged or assigned");
    EXPECT_EQ(record, before);
  }
}

TEST(LifecycleTransition, StatusesOutsideTheSix) {
  store::FindingLifecycleRecord record{.status = "Closed"};
  EXPECT_FALSE(apply_lifecycle_transition(record, "Closed", now, std::nullopt));
  EXPECT_EQ(apply_lifecycle_transition(record, "triaged", now, "r"), "invalid lifecycle transition: Closed -> triaged");
  record.status = "detected";
  EXPECT_EQ(apply_lifecycle_transition(record, "DETECTED ", now, std::nullopt),
            "invalid lifecycle transition: detected -> DETECTED ");
}

}  // namespace
