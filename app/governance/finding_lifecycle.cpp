#include "app/governance/finding_lifecycle.h"

#include <algorithm>

#include "app/store/rows_by_finding.h"
#include "app/store/sqlite.h"
#include "app/store/unix_time.h"
#include "core/text/utf8.h"

namespace veydrin::governance {

namespace {

struct Move {
  std::string_view from;
  std::array<std::string_view, 2> to;
};
constexpr std::array<Move, 6> moves{{
    {"detected", {"triaged", "assigned"}},
    {"triaged", {"detected", "assigned"}},
    {"assigned", {"triaged", "in_progress"}},
    {"in_progress", {"assigned", "verified"}},
    {"verified", {"in_progress", "closed"}},
    {"closed", {"triaged", "assigned"}},  // a reopen, which needs a reason
}};

bool move_allowed(std::string_view from, std::string_view to) {
  return std::any_of(moves.begin(), moves.end(),
                     [&](const Move& m) { return m.from == from && (m.to[0] == to || m.to[1] == to); });
}

// Trimmed, or none when nothing is left.
std::optional<std::string> trimmed_or_none(std::string_view value) {
  const std::string_view trimmed = text::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool is_active_owner(store::sql::Connection& connection, std::string_view owner_id) {
  const auto owners = store::list_finding_owners(connection);
  return std::any_of(owners.begin(), owners.end(),
                     [&](const store::FindingOwnerRecord& o) { return o.id == owner_id && o.is_active; });
}

std::string owner_refusal(std::string_view owner_id) {
  return "owner_id '" + std::string(owner_id) + "' not found or inactive";
}

store::FindingLifecycleRecord new_record(std::string resource_id, std::string provider, std::int64_t now) {
  return {.resource_id = std::move(resource_id),
          .provider = std::move(provider),
          .status = "detected",
          .created_at = now,
          .updated_at = now};
}

// The record a move of one finding of `provider` starts from. Without an account: the record of
// the resource id stored without one, else a new one. With an account: that account's record;
// until it has one, the finding has shown the record stored without an account, and its move
// starts from a copy of that record made its own, so that what the finding showed holds and no
// other account's finding moves with it.
store::FindingLifecycleRecord record_to_move(store::sql::Connection& connection, const std::string& resource_id,
                                             const std::string& provider, const std::optional<std::string>& account_id,
                                             std::int64_t now) {
  const std::optional<std::string> account = store::account_key(account_id);
  if (account) {
    if (auto own = store::get_finding_lifecycle(connection, resource_id, provider, account)) return *own;
  }
  store::FindingLifecycleRecord record = store::get_finding_lifecycle(connection, resource_id, provider, std::nullopt)
                                             .value_or(new_record(resource_id, provider, now));
  if (account) {
    record.provider = provider;
    record.account_id = account;
  }
  return record;
}

// A refused move: 409 for one outside the table, 400 for anything else.
[[noreturn]] void refuse_move(const std::string& message) {
  throw Refusal(message.starts_with(transition_refusal_prefix) ? 409 : 400, message);
}

}  // namespace

std::optional<std::string> apply_lifecycle_transition(store::FindingLifecycleRecord& record, std::string_view requested,
                                                      std::int64_t now, std::optional<std::string> reopen_reason) {
  if (record.status == requested) return std::nullopt;
  if (!move_allowed(record.status, requested)) {
    return std::string(transition_refusal_prefix) + " " + record.status + " -> " + std::string(requested);
  }
  if (record.status == "closed") {
    if (!reopen_reason) return "reopen_reason is required when moving a closed finding back to triaged or assigned";
    record.reopen_reason = std::move(reopen_reason);
  }
  record.status = std::string(requested);
  auto stamp = [&](std::optional<std::int64_t>& at, bool keep) { at = keep && at ? at : std::optional(now); };
  if (requested == "detected" || requested == "triaged") {
    record.assigned_at = record.in_progress_at = record.verified_at = record.closed_at = std::nullopt;
  } else if (requested == "assigned") {
    record.assigned_at = now;
    record.in_progress_at = record.verified_at = record.closed_at = std::nullopt;
  } else if (requested == "in_progress") {
    stamp(record.assigned_at, true);
    record.in_progress_at = now;
    record.verified_at = record.closed_at = std::nullopt;
  } else if (requested == "verified") {
    stamp(record.assigned_at, true);
    stamp(record.in_progress_at, true);
    record.verified_at = now;
    record.closed_at = std::nullopt;
  } else {  // closed
    record.closed_at = now;
  }
  return std::nullopt;
}

store::FindingLifecycleRecord assign_finding_owner(const OpenStore& open_store, std::string_view resource_id,
                                                   std::string_view provider, std::string_view owner_id,
                                                   std::optional<std::string_view> reopen_reason,
                                                   const std::optional<std::string>& account_id) {
  const std::string resource(text::trim(resource_id));
  const std::string owner(text::trim(owner_id));
  if (resource.empty() || owner.empty()) throw Refusal(400, "resource_id and owner_id are required");
  const store::StorePool pool = open_store();
  auto connection = pool.acquire();
  store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
  if (!is_active_owner(*connection, owner)) throw Refusal(400, owner_refusal(owner));
  const std::int64_t now = store::unix_now();
  const std::string given_provider(text::trim(provider));
  store::FindingLifecycleRecord record =
      record_to_move(*connection, resource, given_provider.empty() ? "unknown" : given_provider, account_id, now);
  record.owner_id = owner;
  if (!given_provider.empty()) record.provider = given_provider;
  const auto reason = reopen_reason ? trimmed_or_none(*reopen_reason) : std::nullopt;
  if (auto refusal = apply_lifecycle_transition(record, "assigned", now, reason)) refuse_move(*refusal);
  record.updated_at = now;
  store::upsert_finding_lifecycle(*connection, record);
  transaction.commit();
  return record;
}

store::FindingLifecycleRecord update_finding_lifecycle(const OpenStore& open_store, const std::string& resource_id,
                                                       const ApiFindingLifecycleUpdateRequest& request) {
  if (text::trim(resource_id).empty()) throw Refusal(400, "resource_id cannot be empty.");
  const std::string target = text::to_lower_ascii(text::trim(request.status));
  if (std::find(lifecycle_statuses.begin(), lifecycle_statuses.end(), target) == lifecycle_statuses.end()) {
    throw Refusal(400, "status must be one of: detected, triaged, assigned, in_progress, verified, closed");
  }
  const store::StorePool pool = open_store();
  const std::int64_t now = store::unix_now();
  auto connection = pool.acquire();
  store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
  // A blank provider is kept as given, as a new record has always kept it.
  const std::string provider =
      request.provider ? trimmed_or_none(*request.provider).value_or(*request.provider) : std::string("unknown");
  store::FindingLifecycleRecord record = record_to_move(*connection, resource_id, provider, request.account_id, now);

  if (request.provider) {
    if (auto provider = trimmed_or_none(*request.provider)) record.provider = std::move(*provider);
  }
  if (request.owner_id) {
    auto owner = trimmed_or_none(*request.owner_id);
    if (owner && !is_active_owner(*connection, *owner)) throw Refusal(400, owner_refusal(*owner));
    record.owner_id = std::move(owner);
  }
  if (request.due_at) record.due_at = request.due_at;
  std::optional<std::string> reason;
  if (request.reopen_reason) {
    reason = trimmed_or_none(*request.reopen_reason);
    if (record.status != "closed") record.reopen_reason = reason;
  }
  if (request.evidence_note) record.evidence_note = trimmed_or_none(*request.evidence_note);

  if (auto refusal = apply_lifecycle_transition(record, target, now, std::move(reason))) refuse_move(*refusal);
  record.updated_at = now;
  store::upsert_finding_lifecycle(*connection, record);
  transaction.commit();
  return record;
}

ApiFindingLifecycleSummary summarize_finding_lifecycle(const std::vector<store::FindingLifecycleRecord>& records) {
  ApiFindingLifecycleSummary summary;
  std::array<std::uint64_t*, 6> counters{&summary.detected,    &summary.triaged,  &summary.assigned,
                                         &summary.in_progress, &summary.verified, &summary.closed};
  for (const store::FindingLifecycleRecord& record : records) {
    summary.total += 1;
    for (std::size_t i = 0; i < lifecycle_statuses.size(); ++i) {
      if (record.status == lifecycle_statuses[i]) *counters[i] += 1;
    }
  }
  return summary;
}

}  // namespace veydrin::governance
