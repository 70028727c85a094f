#include "core/text/keyword_groups.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <stdexcept>

namespace veydrin::text {

namespace {

bool is_word_character(UChar32 c) { return c == '_' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

bool word_character_before(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  UChar32 c = 0;
  auto offset = static_cast<std::int32_t>(at);
  U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, offset, c);
  return c >= 0 && is_word_character(c);
}

bool word_character_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  UChar32 c = 0;
  auto offset = static_cast<std::int32_t>(at);
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, static_cast<std::int32_t>(text.size()), c);
  return c >= 0 && is_word_character(c);
}

// Whether `keyword`, whose first byte is the one at `at` in `text`, stands there, bounded as it
// must be.
bool stands_at(std::string_view text, std::size_t at, const KeywordGroups::Keyword& keyword) {
  // Most candidates differ within a byte or two: a plain loop, not a call per candidate.
  if (text.size() - at < keyword.text.size()) return false;
  for (std::size_t i = 1; i < keyword.text.size(); ++i)
    if (text[at + i] != keyword.text[i]) return false;
  using Bound = KeywordGroups::Bound;
  if (keyword.bound == Bound::Word && word_character_before(text, at)) return false;
  return keyword.bound == Bound::Anywhere || !word_character_at(text, at + keyword.text.size());
}

}  // namespace

KeywordGroups::KeywordGroups(const std::vector<std::vector<Keyword>>& groups) : count_(groups.size()) {
  if (count_ > 64) throw std::invalid_argument("at most 64 keyword groups");
  for (std::size_t group = 0; group < groups.size(); ++group)
    for (const Keyword& keyword : groups[group]) {
      if (keyword.text.empty()) throw std::invalid_argument("an empty keyword");
      by_first_byte_[static_cast<unsigned char>(keyword.text.front())].push_back({keyword, group});
    }
}

std::size_t KeywordGroups::first_in(std::string_view text) const {
  std::size_t first = count_;
  for (std::size_t at = 0; at < text.size() && first > 0; ++at)
    for (const Candidate& candidate : by_first_byte_[static_cast<unsigned char>(text[at])])
      if (candidate.group < first && stands_at(text, at, candidate.keyword)) first = candidate.group;
  return first;
}

std::uint64_t KeywordGroups::all_in(std::string_view text) const {
  const std::uint64_t every = count_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count_) - 1;
  std::uint64_t found = 0;
  for (std::size_t at = 0; at < text.size() && found != every; ++at)
    for (const Candidate& candidate : by_first_byte_[static_cast<unsigned char>(text[at])]) {
      const std::uint64_t bit = std::uint64_t{1} << candidate.group;
      if (!(found & bit) && stands_at(text, at, candidate.keyword)) found |= bit;
    }
  return found;
}

}  // namespace veydrin::text
