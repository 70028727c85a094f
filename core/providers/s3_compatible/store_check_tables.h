#pragma once
// The checks of each S3-compatible store, one table per member, all made alike from the member's
// row and its rules: empty buckets, missing lifecycle rules, multipart uploads left unfinished and
// old object versions, in that order in the whole scan and among the steps, each step announced
// with the member's progress name. Nothing here deletes what the DELETE rules find (empty buckets,
// unfinished uploads); the lifecycle and version rules never advise DELETE.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/providers/check_table.h"
#include "core/providers/s3_compatible/store_members.h"
#include "core/providers/s3_compatible/store_rules.h"
#include "core/providers/s3_compatible/store_scanner.h"

namespace veydrin::s3_compatible {

namespace store_checks {
inline CheckResult empty_buckets(const StoreScanner& s) { return s.judge_empty_buckets(); }
inline CheckResult missing_lifecycle(const StoreScanner& s) { return s.judge_missing_lifecycle(); }
inline CheckResult orphan_multipart_uploads(const StoreScanner& s) { return s.judge_orphan_multipart_uploads(); }
inline CheckResult old_versions(const StoreScanner& s) { return s.judge_old_versions(); }

inline constexpr std::size_t kCount = 4;

// Each member's rules, in the order of StoreMemberId.
inline constexpr const ScanRule (*kRulesOf[])[kCount] = {
    &kWasabiRules,       &kBackblazeRules, &kIdriveRules, &kStorjRules,   &kDreamhostRules,  &kCloudianRules,
    &kS3compatibleRules, &kMinioRules,     &kCephRules,   &kLyveRules,    &kDellRules,       &kStoragegridRules,
    &kScalityRules,      &kHcpRules,       &kQumuloRules, &kNutanixRules, &kFlashbladeRules, &kGreenlakeRules,
};
static_assert(std::size(kRulesOf) == std::size(kStoreMembers));
static_assert([] {
  for (std::size_t i = 0; i < std::size(kStoreMembers); ++i) {
    const std::string_view key = kStoreMembers[i].key;
    for (const auto& rule : *kRulesOf[i])
      if (rule.id.size() <= key.size() || !rule.id.starts_with(key) || rule.id[key.size()] != '_') return false;
  }
  return true;
}());

// What each check's step announces after the member's progress name.
inline constexpr std::string_view kProgressAfterName[kCount] = {
    " {}: Checking empty buckets...",
    " {}: Checking lifecycle policies...",
    " {}: Checking multipart uploads...",
    " {}: Checking old object versions...",
};

// A member's progress texts, joined when the program is built so that its steps can point into
// them.
struct ProgressTexts {
  static constexpr std::size_t kCapacity = 64;
  std::array<std::array<char, kCapacity>, kCount> text{};
  std::array<std::size_t, kCount> size{};
};

constexpr ProgressTexts progress_texts(std::string_view name) {
  ProgressTexts texts;
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::string_view after = kProgressAfterName[i];
    if (name.size() + after.size() > ProgressTexts::kCapacity) throw "a progress text is too long";  // fails the build
    auto end = std::copy(name.begin(), name.end(), texts.text[i].begin());
    std::copy(after.begin(), after.end(), end);
    texts.size[i] = name.size() + after.size();
  }
  return texts;
}

template <StoreMemberId Id>
inline constexpr ProgressTexts kProgressTexts = progress_texts(store_member(Id).progress_name);

template <StoreMemberId Id>
constexpr StepTexts step_texts(std::size_t check) {
  return {std::string_view(kProgressTexts<Id>.text[check].data(), kProgressTexts<Id>.size[check])};
}

template <StoreMemberId Id>
constexpr const ScanRule& rule(std::size_t check) {
  return (*kRulesOf[static_cast<std::size_t>(Id)])[check];
}
}  // namespace store_checks

using StoreChecks = CheckRow<StoreScanner>[store_checks::kCount];

// The table of one member, in the order the rule catalogue seeds its rules.
template <StoreMemberId Id>
inline constexpr CheckRow<StoreScanner> kStoreChecks[store_checks::kCount] = {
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
