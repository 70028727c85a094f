#include "core/net/paging.h"

namespace veydrin::net {

void for_each_numbered_page(const PageBound& bound, const std::function<bool(std::int64_t number)>& read_page,
                            std::int64_t first) {
  read_pages(bound, first, [&](std::int64_t number) -> std::optional<std::int64_t> {
    if (!read_page(number)) return std::nullopt;
    return number + 1;
  });
}

void for_each_offset_page(const PageBound& bound, const std::function<OffsetPage(std::int64_t offset)>& read_page) {
  read_pages(bound, std::int64_t{0}, [&](std::int64_t offset) -> std::optional<std::int64_t> {
    OffsetPage page = read_page(offset);
    if (!page.more) return std::nullopt;
    return offset + static_cast<std::int64_t>(page.items);
  });
}

void for_each_token_page(const PageBound& bound, const std::function<std::string(const std::string& token)>& read_page,
                         RepeatedToken repeated) {
  read_pages(bound, std::string(), [&](const std::string& token) -> std::optional<std::string> {
    std::string next = read_page(token);
    if (next.empty() || (repeated == RepeatedToken::ends_listing && next == token)) return std::nullopt;
    return next;
  });
}

}  // namespace veydrin::net
