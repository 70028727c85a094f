#pragma once
// Groups of keywords looked for in a text in one pass over it, rather than one search per
// keyword: each position is tried only against the keywords that start with its byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace veydrin::text {

class KeywordGroups {
 public:
  // How a keyword must stand: anywhere, as a whole word, or at a word's end (a letter, a number
  // or "_" is a word's character).
  enum class Bound { Anywhere, Word, Ending };

  struct Keyword {
    std::string_view text;
    Bound bound = Bound::Anywhere;
  };

  // Non-empty keywords whose texts outlive the groups; at most 64 groups.
  explicit KeywordGroups(const std::vector<std::vector<Keyword>>& groups);

  std::size_t size() const { return count_; }
  // The first group in order any of whose keywords stands somewhere in `text`, `size()` when none.
  std::size_t first_in(std::string_view text) const;
  // Every group a keyword of which stands in `text`: bit i for group i.
  std::uint64_t all_in(std::string_view text) const;

 private:
  struct Candidate {
    Keyword keyword;
    std::size_t group;
  };
  std::size_t count_ = 0;
  std::array<std::vector<Candidate>, 256> by_first_byte_;
};

}  // namespace veydrin::text
