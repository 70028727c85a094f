#pragma once
// Paging of list answers: a bare JSON array of the first page, or, when the query carries a
// cursor (even an empty one) or envelope=true, {"items": [...], "page": {"has_more", "limit",
// "next_cursor"}}. A cursor is the decimal offset of the page's first item; one that does not
// read as a number starts at 0. The event feed pages by page number instead and lets the store
// cut the page (`numbered_page`, `numbered_page_answer`).
#include <cstddef>
#include <cstdint>
#include <functional>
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
// The same for `item_count` items of which only the page's are written, each compact by
// `write_item` (a long list is not turned into text for one page of it).
using ItemWriter = std::function<void(std::string& out, std::size_t index)>;
std::string page_answer(std::size_t item_count, const ItemWriter& write_item, const PageRequest& page,
                        std::uint64_t max_limit);

// A page chosen by number: a cursor that reads whole as a signed decimal wins over `page`; the
// number is at least 1, and the offset saturates at the top of the signed range.
struct NumberedPage {
  std::int64_t number = 1;
  std::uint64_t limit = 50;
  std::int64_t offset = 0;
  bool envelope = false;
};
NumberedPage numbered_page(const PageRequest& page, std::optional<std::int64_t> page_number, std::uint64_t max_limit);
// The answer for the rows the store gave for that page: a full page says there may be more.
std::string numbered_page_answer(const std::vector<std::string>& rows, const NumberedPage& page);

}  // namespace veydrin::api
