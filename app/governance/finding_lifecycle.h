#pragma once
// The finding lifecycle: six statuses in workflow order, the transition rule that checks a move
// and sets, keeps or clears the stage times, and the two writes of one record (the page's owner
// assignment, the local API's update). Both run their read, move and write as one transaction,
// so two moves of one finding at once cannot lose either. Given the finding's account, both
// move that account's finding's record alone (store/rows_by_finding.h); without one, the record
// of the resource id stored without an account, as always.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/governance/governance_operation.h"
#include "app/store/governance_records.h"
#include "core/json/codec.h"

namespace veydrin::governance {

inline constexpr std::array<std::string_view, 6> lifecycle_statuses{"detected",    "triaged",  "assigned",
                                                                    "in_progress", "verified", "closed"};

// A refused move's message begins with this; the local API answers it with 409.
inline constexpr std::string_view transition_refusal_prefix = "invalid lifecycle transition:";

// Moves `record` to `requested` at `now`. The same status succeeds unchanged (the reason is
// dropped). Answers the refusal's message, with the record untouched, when the move is not in
// the table or a reopen has no reason. `updated_at` is the caller's.
std::optional<std::string> apply_lifecycle_transition(store::FindingLifecycleRecord& record, std::string_view requested,
                                                      std::int64_t now, std::optional<std::string> reopen_reason);

// The page's assignment: gives the finding to an active owner and moves it to "assigned",
// creating its record in "detected" first when it has none. Throws Refusal with the page's
// texts; a store failure is the store's text.
store::FindingLifecycleRecord assign_finding_owner(const OpenStore& open_store, std::string_view resource_id,
                                                   std::string_view provider, std::string_view owner_id,
                                                   std::optional<std::string_view> reopen_reason,
                                                   const std::optional<std::string>& account_id = std::nullopt);

struct ApiFindingLifecycleUpdateRequest {
  std::optional<std::string> provider;
  std::string status;  // absent reads as empty, which is refused
  std::optional<std::string> owner_id;
  std::optional<std::int64_t> due_at;
  std::optional<std::string> reopen_reason;
  std::optional<std::string> evidence_note;
  std::optional<std::string> account_id;  // the finding's account
};

// The local API's update of one finding: the body's fields, then the move to its status.
// Throws Refusal (400, or 409 for a move outside the table) before anything is stored.
store::FindingLifecycleRecord update_finding_lifecycle(const OpenStore& open_store, const std::string& resource_id,
                                                       const ApiFindingLifecycleUpdateRequest& request);

struct ApiFindingLifecycleSummary {
  std::uint64_t detected = 0;
  std::uint64_t triaged = 0;
  std::uint64_t assigned = 0;
  std::uint64_t in_progress = 0;
  std::uint64_t verified = 0;
  std::uint64_t closed = 0;
  std::uint64_t total = 0;  // also counts statuses outside the six
};

ApiFindingLifecycleSummary summarize_finding_lifecycle(const std::vector<store::FindingLifecycleRecord>& records);

constexpr auto json_record(json::Type<ApiFindingLifecycleUpdateRequest>) {
  using T = ApiFindingLifecycleUpdateRequest;
  return json::record("ApiFindingLifecycleUpdateRequest", std::tuple{
                                                              json::optional("provider", &T::provider),
                                                              json::defaulted("status", &T::status),
                                                              json::optional("owner_id", &T::owner_id),
                                                              json::optional("due_at", &T::due_at),
                                                              json::optional("reopen_reason", &T::reopen_reason),
                                                              json::optional("evidence_note", &T::evidence_note),
                                                              json::optional("account_id", &T::account_id),
                                                          });
}

constexpr auto json_record(json::Type<ApiFindingLifecycleSummary>) {
  using T = ApiFindingLifecycleSummary;
  return json::record("ApiFindingLifecycleSummary", std::tuple{
                                                        json::required("detected", &T::detected),
                                                        json::required("triaged", &T::triaged),
                                                        json::required("assigned", &T::assigned),
                                                        json::required("in_progress", &T::in_progress),
                                                        json::required("verified", &T::verified),
                                                        json::required("closed", &T::closed),
                                                        json::required("total", &T::total),
                                                    });
}

}  // namespace veydrin::governance
