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

void append_array(std::string& out, const std::vector<std::string>& items, std::size_t begin, std::size_t end) {
  out += '[';
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out += ',';
    out += items[i];
  }
  out += ']';
}

}  // namespace

std::uint64_t page_size(std::optional<std::uint64_t> limit, std::uint64_t max_limit) {
  if (!limit) return 50;
  return std::clamp<std::uint64_t>(*limit, 1, max_limit);
}

std::string page_answer(const std::vector<std::string>& items, const PageRequest& page, std::uint64_t max_limit) {
  const std::uint64_t size = page_size(page.limit, max_limit);
  const std::uint64_t total = items.size();
  std::string out;
  if (!page.cursor && page.envelope != true) {
    append_array(out, items, 0, std::min(total, size));
    return out;
  }
  const std::uint64_t start = std::min(cursor_offset(page.cursor.value_or("")), total);
  const std::uint64_t after = size > std::numeric_limits<std::uint64_t>::max() - start
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : start + size;
  const std::uint64_t end = std::min(total, after);
  const bool has_more = after < total;
  out += "{\"items\":";
  append_array(out, items, start, end);
  out += ",\"page\":{\"has_more\":";
  out += has_more ? "true" : "false";
  out += ",\"limit\":" + std::to_string(size) + ",\"next_cursor\":";
  out += has_more ? "\"" + std::to_string(end) + "\"" : std::string("null");
  out += "}}";
  return out;
}

}  // namespace veydrin::api
