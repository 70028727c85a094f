#include "app/store_commands/id_collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/tblcoll.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veydrin::store_commands {

namespace {

// The default collation of the page's sort of ids (the root locale's). A collator is not for
// use by two threads at once: each key maker clones this one.
const icu::Collator& id_collator() {
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) throw std::runtime_error("The text collation could not be loaded");
    return made;
  }();
  return *collator;
}

std::string sort_key(const icu::Collator& collator, const icu::UnicodeString& text, std::size_t length) {
  std::string key(std::max<std::size_t>(32, length * 4), '\0');
  for (;;) {
    const std::int32_t needed =
        collator.getSortKey(text, reinterpret_cast<std::uint8_t*>(key.data()), static_cast<std::int32_t>(key.size()));
    if (needed <= static_cast<std::int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(needed));
      return key;
    }
    key.resize(static_cast<std::size_t>(needed));
  }
}

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7e;
constexpr char kLevelEnd = '\x01';  // ends the primary weights of a short key, below every weight

bool printable(char32_t c) { return c >= kFirstPrintable && c <= kLastPrintable; }

// Each printable ASCII character's primary and tertiary weight as a rank (from 2), when the
// collation compares strings of them as plain sequences of one weight triple per character:
// tertiary strength, spaces and punctuation not ignored, no case level, case first, numeric
// ordering or backwards secondaries, no character expanding, contracting or taking a prefix,
// every character with a primary weight and all with the same secondary one. The weights
// are read from the collation's own key of each character alone.
struct AsciiWeights {
  bool usable = false;
  std::array<char, 128> primary{};
  std::array<char, 128> tertiary{};
};

bool plain_settings(const icu::Collator& collator) {
  static constexpr std::pair<UColAttribute, UColAttributeValue> plain[] = {
      {UCOL_STRENGTH, UCOL_TERTIARY},     {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
      {UCOL_CASE_FIRST, UCOL_OFF},        {UCOL_CASE_LEVEL, UCOL_OFF},
      {UCOL_NUMERIC_COLLATION, UCOL_OFF}, {UCOL_FRENCH_COLLATION, UCOL_OFF}};
  for (const auto& [attribute, value] : plain) {
    UErrorCode status = U_ZERO_ERROR;
    if (collator.getAttribute(attribute, status) != value || U_FAILURE(status)) return false;
  }
  return true;
}

bool one_weight_per_character(const icu::Collator& collator) {
  const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(&collator);
  if (!rules) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet contractions;
  icu::UnicodeSet expansions;
  ucol_getContractionsAndExpansions(rules->toUCollator(), contractions.toUSet(), expansions.toUSet(), true, &status);
  if (U_FAILURE(status)) return false;
  if (expansions.containsSome(kFirstPrintable, kLastPrintable) ||
      contractions.containsSome(kFirstPrintable, kLastPrintable))
    return false;
  // A contraction or prefix of printable characters only would join characters of such an id.
  for (icu::UnicodeSetIterator it(contractions); it.next();) {
    if (!it.isString()) continue;
    const icu::UnicodeString& text = it.getString();
    bool all_printable = true;
    for (std::int32_t i = 0; i < text.length(); ++i) all_printable = all_printable && printable(text.charAt(i));
    if (all_printable) return false;
  }
  return true;
}

// The ranks of the distinct texts of `levels` in byte order, from 2.
std::array<char, 128> ranks_of(const std::array<std::string, 128>& levels) {
  std::vector<std::string> distinct;
  for (unsigned c = kFirstPrintable; c <= kLastPrintable; ++c) distinct.push_back(levels[c]);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::array<char, 128> ranks{};
  for (unsigned c = kFirstPrintable; c <= kLastPrintable; ++c)
    ranks[c] =
        static_cast<char>(2 + (std::lower_bound(distinct.begin(), distinct.end(), levels[c]) - distinct.begin()));
  return ranks;
}

AsciiWeights ascii_weights_of(const icu::Collator& collator) {
  if (!plain_settings(collator) || !one_weight_per_character(collator)) return {};
  std::array<std::string, 128> primaries;
  std::array<std::string, 128> tertiaries;
  std::string secondary;
  for (unsigned c = kFirstPrintable; c <= kLastPrintable; ++c) {
    const std::string key = sort_key(collator, icu::UnicodeString(static_cast<UChar32>(c)), 1);
    // primary, 01, secondary, 01, tertiary, then the 00 that ends the key
    const std::size_t first_end = key.find(kLevelEnd);
    const std::size_t second_end = key.find(kLevelEnd, first_end + 1);
    if (first_end == 0 || second_end == std::string::npos || key.find(kLevelEnd, second_end + 1) != std::string::npos ||
        key.back() != '\0')
      return {};
    const std::string this_secondary = key.substr(first_end + 1, second_end - first_end - 1);
    if (c != kFirstPrintable && this_secondary != secondary) return {};
    secondary = this_secondary;
    primaries[c] = key.substr(0, first_end);
    tertiaries[c] = key.substr(second_end + 1, key.size() - second_end - 2);
  }
  return {.usable = true, .primary = ranks_of(primaries), .tertiary = ranks_of(tertiaries)};
}

const AsciiWeights& ascii_weights() {
  static const AsciiWeights weights = ascii_weights_of(id_collator());
  return weights;
}

}  // namespace

IdCollationKeys::IdCollationKeys() : collator_(id_collator().clone()) {
  if (!collator_) throw std::runtime_error("The text collation could not be loaded");
}

IdCollationKeys::~IdCollationKeys() = default;

std::string IdCollationKeys::key(std::string_view id) const {
  return sort_key(*collator_,
                  icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<std::int32_t>(id.size()))),
                  id.size());
}

// The primary ranks of the characters, the end of the level, then their tertiary ranks: the
// collation compares the primary weights of two such ids first, a shorter one first where one
// starts the other, and only ids of equal primaries (so of equal length) by their tertiaries.
std::optional<std::string> IdCollationKeys::ascii_key(std::string_view id) {
  const AsciiWeights& weights = ascii_weights();
  if (!weights.usable) return std::nullopt;
  std::string key(id.size() * 2 + 1, kLevelEnd);
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto c = static_cast<unsigned char>(id[i]);
    if (!printable(c)) return std::nullopt;
    key[i] = weights.primary[c];
    key[id.size() + 1 + i] = weights.tertiary[c];
  }
  return key;
}

}  // namespace veydrin::store_commands
