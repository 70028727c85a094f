#pragma once
// Paging of list answers: a bare JSON array of the first page, or, when the query carries a
// cursor (even an empty one) or envelope=true, {"items": [...], "page": {"has_more", "limit",
// "next_cursor"}}. A cursor is the decimal offset of the page's first item; one that does not
// read as a number starts at 0.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::api {

struct PageRequest {
  std::optional<std::string> cursor;
  std::optional<std::uint64_t> limit;
  std::optional<bool> envelope;
};

// The page size: 50 when absent, 1 for 0, `max_limit` at most.
std::uint64_t page_size(std::optional<std::uint64_t> limit, std::uint64_t max_limit);

// The answer text for `items` (each already compact JSON, in list order).
std::string page_answer(const std::vector<std::string>& items, const PageRequest& page, std::uint64_t max_limit);

}  // namespace veydrin::api
