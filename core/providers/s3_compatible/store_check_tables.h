#pragma once
// The checks of each S3-compatible store, one table per member, all made alike from the member's
// row (store_members.h), which holds its rules and progress texts: empty buckets, missing
// lifecycle rules, multipart uploads left unfinished and old object versions, in that order in
// the whole scan and among the steps. Nothing here deletes what the DELETE rules find (empty
// buckets, unfinished uploads); the lifecycle and version rules never advise DELETE.
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "core/providers/check_table.h"
#include "core/providers/s3_compatible/store_members.h"
#include "core/providers/s3_compatible/store_scanner.h"

namespace veydrin::s3_compatible {

namespace store_checks {
inline CheckResult empty_buckets(const StoreScanner& s) { return s.judge_empty_buckets(); }
inline CheckResult missing_lifecycle(const StoreScanner& s) { return s.judge_missing_lifecycle(); }
inline CheckResult orphan_multipart_uploads(const StoreScanner& s) { return s.judge_orphan_multipart_uploads(); }
inline CheckResult old_versions(const StoreScanner& s) { return s.judge_old_versions(); }

template <StoreMemberId Id>
constexpr StepTexts step_texts(std::size_t check) {
  return {store_member(Id).progress[check]};
}

template <StoreMemberId Id>
constexpr const ScanRule& rule(std::size_t check) {
  return store_member(Id).rules[check];
}
}  // namespace store_checks

using StoreChecks = CheckRow<StoreScanner>[kStoreCheckCount];

// The table of one member, in the order the rule catalogue seeds its rules.
template <StoreMemberId Id>
inline constexpr CheckRow<StoreScanner> kStoreChecks[kStoreCheckCount] = {
    {store_checks::rule<Id>(0), store_checks::empty_buckets, 1, 1, store_checks::step_texts<Id>(0),
     kNoCleanupOperation},
    {store_checks::rule<Id>(1), store_checks::missing_lifecycle, 2, 2, store_checks::step_texts<Id>(1),
     kNoDeleteAdvice},
    {store_checks::rule<Id>(2), store_checks::orphan_multipart_uploads, 3, 3, store_checks::step_texts<Id>(2),
     kNoCleanupOperation},
    {store_checks::rule<Id>(3), store_checks::old_versions, 4, 4, store_checks::step_texts<Id>(3), kNoDeleteAdvice},
};

// The table of a member, by its id.
inline const StoreChecks& store_checks_of(StoreMemberId id) {
  static constexpr auto tables = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<const StoreChecks*, sizeof...(I)>{&kStoreChecks<static_cast<StoreMemberId>(I)>...};
  }
  (std::make_index_sequence<std::size(kStoreMembers)>{});
  return *tables.at(static_cast<std::size_t>(id));
}

}  // namespace veydrin::s3_compatible
