#pragma once
// One way to read a listing page by page, whatever style its API pages in: page numbers, offset
// and limit, a marker or next token, a cursor or a next link. The caller reads one page and says
// where the next one starts; the loop, the bound on pages and the repeated-token rule live here.
// Each listing keeps its own bound and its own answer to reaching it (its error, or the end).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace veydrin::net {

// How many pages a listing reads at most, and what it does when an answer asks for one more.
struct PageBound {
  int max_pages = 0;
  // Throws the listing's own error; empty: the listing ends quietly after max_pages pages.
  std::function<void()> fail;
};

// Reads the page at `first`, then the page at each place the answer before names, until
// `read_page` names none (nullopt). Asking for a page past bound.max_pages calls bound.fail.
template <class Place, class ReadPage>
void read_pages(const PageBound& bound, Place first, ReadPage&& read_page) {
  std::optional<Place> place(std::move(first));
  for (int read = 0; place; ++read) {
    if (read == bound.max_pages) {
      if (bound.fail) bound.fail();
      return;
    }
    place = read_page(std::as_const(*place));
  }
}

// Page numbers `first`, first + 1, ...: read_page(n) reads page n and answers whether another follows.
void for_each_numbered_page(const PageBound& bound, const std::function<bool(std::int64_t number)>& read_page,
                            std::int64_t first = 1);

// What an offset-and-limit page held.
struct OffsetPage {
  std::size_t items = 0;  // the items on this page; the next page starts that many items further
  bool more = false;      // whether another page follows
};
// Offsets 0, then the items read so far: read_page(offset) reads the page starting there.
void for_each_offset_page(const PageBound& bound, const std::function<OffsetPage(std::int64_t offset)>& read_page);

// What a token that comes back unchanged means: most APIs never repeat one, so the listing
// simply reads on (the bound stops a loop); the ones that end a listing that way say so.
enum class RepeatedToken { reads_on, ends_listing };
// Marker, next token, cursor or next link: read_page(token) reads the page the token names (the
// first page for "") and answers the next token ("" on the last page).
void for_each_token_page(const PageBound& bound, const std::function<std::string(const std::string& token)>& read_page,
                         RepeatedToken repeated = RepeatedToken::reads_on);

}  // namespace veydrin::net
