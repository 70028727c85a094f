#include "app/api/list_paging.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

std::uint64_t cursor_offset(std::string_view cursor) {
  cursor = text::trim(cursor);
  if (cursor.starts_with('+')) cursor.remove_prefix(1);
  std::uint64_t offset = 0;
  const auto [end, ec] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), offset);
  if (cursor.empty() || ec != std::errc() || end != cursor.data() + cursor.size()) return 0;
  return offset;
}

std::optional<std::int64_t> whole_signed(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void append_array(std::string& out, const ItemWriter& write_item, std::size_t begin, std::size_t end) {
  out += '[';
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out += ',';
    write_item(out, i);
  }
  out += ']';
}

// {"items": [...], "page": {"has_more", "limit", "next_cursor"}}; a next cursor means more.
void append_envelope(std::string& out, const ItemWriter& write_item, std::size_t begin, std::size_t end,
                     std::uint64_t limit, const std::optional<std::string>& next_cursor) {
  out += "{\"items\":";
  append_array(out, write_item, begin, end);
  out += ",\"page\":{\"has_more\":";
  out += next_cursor ? "true" : "false";
  out += ",\"limit\":" + std::to_string(limit) + ",\"next_cursor\":";
  out += next_cursor ? "\"" + *next_cursor + "\"" : std::string("null");
  out += "}}";
}

ItemWriter texts_of(const std::vector<std::string>& items) {
  return [&items](std::string& out, std::size_t i) { out += items[i]; };
}

}  // namespace

std::uint64_t page_size(std::optional<std::uint64_t> limit, std::uint64_t max_limit) {
  if (!limit) return 50;
  return std::clamp<std::uint64_t>(*limit, 1, max_limit);
}

std::string page_answer(const std::vector<std::string>& items, const PageRequest& page, std::uint64_t max_limit) {
  return page_answer(items.size(), texts_of(items), page, max_limit);
}

std::string page_answer(std::size_t item_count, const ItemWriter& write_item, const PageRequest& page,
                        std::uint64_t max_limit) {
  const std::uint64_t size = page_size(page.limit, max_limit);
  const std::uint64_t total = item_count;
  std::string out;
  if (!page.cursor && page.envelope != true) {
    append_array(out, write_item, 0, std::min(total, size));
    return out;
  }
  const std::uint64_t start = std::min(cursor_offset(page.cursor.value_or("")), total);
  const std::uint64_t after = size > std::numeric_limits<std::uint64_t>::max() - start
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : start + size;
  const std::uint64_t end = std::min(total, after);
  const bool has_more = after < total;
  append_envelope(out, write_item, start, end, size, has_more ? std::optional(std::to_string(end)) : std::nullopt);
  return out;
}

NumberedPage numbered_page(const PageRequest& page, std::optional<std::int64_t> page_number, std::uint64_t max_limit) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  NumberedPage out;
  std::optional<std::int64_t> from_cursor;
  if (page.cursor && !page.cursor->empty()) from_cursor = whole_signed(*page.cursor);
  out.number = std::max<std::int64_t>(from_cursor.value_or(page_number.value_or(1)), 1);
  out.limit = page_size(page.limit, max_limit);
  const auto size = static_cast<std::int64_t>(out.limit);
  out.offset = out.number - 1 > top / size ? top : (out.number - 1) * size;
  out.envelope = page.cursor || page.envelope == true;
  return out;
}

std::string numbered_page_answer(const std::vector<std::string>& rows, const NumberedPage& page) {
  std::string out;
  if (!page.envelope) {
    append_array(out, texts_of(rows), 0, rows.size());
    return out;
  }
  const bool has_more = rows.size() == page.limit;
  const std::int64_t next = page.number == std::numeric_limits<std::int64_t>::max() ? page.number : page.number + 1;
  append_envelope(out, texts_of(rows), 0, rows.size(), page.limit,
                  has_more ? std::optional(std::to_string(next)) : std::nullopt);
  return out;
}

}  // namespace veydrin::api
