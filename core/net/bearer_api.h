#pragma once
// A provider API read with one bearer token: GETs of fixed paths under one base address, for
// the clouds whose answers decode into fixed records. An answer outside 200 to 299 fails the
// call with "{Provider} API {path} failed ({status}): {start of the body}"; the token travels
// only in the Authorization header (a token holding a line break sends nothing) and never
// reaches an error text. Redirects are not followed, so the header never reaches another host.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/net/http_client.h"
#include "core/net/paging.h"
#include "core/net/provider_answer.h"
#include "core/net/url.h"

namespace veydrin::net {

// How a scanner reaches its API: tests point `base_url` at 127.0.0.1 and trust their own CA.
struct ApiOptions {
  std::string base_url;  // empty: the provider's own address
  Route route;
  Limits limits;
  std::string extra_ca_file;
};

// No listing reads more pages than this; a longer one fails rather than end silently short.
inline constexpr int kMaxApiPages = 100;

// How a numbered listing asks for its pages.
struct PageNumbering {
  std::string page_size;          // a parameter every page carries ("per_page=200"), or empty
  bool number_first_page = true;  // off: page 1 is asked for at the target as it is
};

class BearerApi {
 public:
  // `extra_headers` follow the Authorization header on every request.
  BearerApi(std::string provider, std::string default_base_url, std::string token, const ApiOptions& options,
            Headers extra_headers = {});

  // The answer to GET {base}{target}, whatever its status; throws net::Error on transport failure.
  Response send(std::string_view target) const;
  // A 2xx answer decoded into `Record` (json::Error for one that does not decode); any other
  // status throws std::runtime_error with the texts above.
  template <class Record>
  Record read(std::string_view target) const {
    return read_answer<Record>({provider_}, target.substr(0, target.find('?')), send(target));
  }

  // Listings, read page after page on one address; more than kMaxApiPages pages fail with
  // api_page_bound's text, naming the path of `target`. A page decodes into `Page`, whose
  // `items` are kept.
  //
  // By number: page n is asked for at `target` with "page={n}" and `numbering.page_size`
  // added, page 1 at `target` alone when `numbering.number_first_page` is off; the page's
  // `follows(n)` says whether page n + 1 exists.
  template <class Page>
  decltype(Page::items) list_numbered(std::string_view target, const PageNumbering& numbering) const;
  // By cursor: the first page at `target`, each next one at `target` with
  // "cursor={the page's next_cursor()}" (percent-encoded); an empty cursor ends the listing.
  template <class Page>
  decltype(Page::items) list_by_cursor(std::string_view target) const;

  const std::string& provider() const { return provider_; }

 private:
  std::string provider_;
  std::string base_url_;
  std::string token_;
  Headers extra_headers_;
  Route route_;
  Limits limits_;
  HttpClient client_;
};

// A request that carries one bearer token in its Authorization header and nothing else.
Request bearer_request(std::string method, std::string url, std::string_view token, const Route& route,
                       const Limits& limits);

// "{Provider} API {path} failed ({status}): {first 300 characters of the body}"; an API whose
// refusals name no path gives "{Provider} API failed ...".
std::string api_failure_text(std::string_view provider, std::string_view path, long status, std::string_view body);

// The bound of a listing of these APIs: asking for page kMaxApiPages + 1 fails with
// "{Provider} API {path} lists more than 100 pages".
PageBound api_page_bound(std::string_view provider, std::string_view path);

// `target` with one more query parameter ("?" or "&" as the target needs).
std::string with_query(std::string_view target, std::string_view parameter);

// The API address an account's endpoint text names: blank gives `default_url`; a text without
// "http://" or "https://" gets "https://"; trailing slashes go; `suffix` is added unless the text
// already holds `marker` (so an endpoint may name its own API version).
std::string endpoint_base_url(std::string_view endpoint, std::string_view default_url, std::string_view marker,
                              std::string_view suffix);

// Whether an RFC 3339 instant lies strictly before now (UTC) minus 30 days (2,592,000 s);
// nullopt for text that is no such instant.
std::optional<bool> older_than_30_days(std::string_view created);
// The same against a given now (seconds since the epoch): scanners pass their clock seam.
std::optional<bool> older_than_30_days(std::string_view created, std::int64_t now);
// Seconds since the epoch, UTC: the clock scanners use unless a test pins theirs.
std::int64_t unix_now_seconds();

template <class Page>
decltype(Page::items) BearerApi::list_numbered(std::string_view target, const PageNumbering& numbering) const {
  decltype(Page::items) items;
  for_each_numbered_page(api_page_bound(provider_, target.substr(0, target.find('?'))), [&](std::int64_t n) {
    std::string query = "page=" + std::to_string(n);
    if (!numbering.page_size.empty()) query += "&" + numbering.page_size;
    Page page = read<Page>(n == 1 && !numbering.number_first_page ? std::string(target) : with_query(target, query));
    for (auto& item : page.items) items.push_back(std::move(item));
    return page.follows(n);
  });
  return items;
}

template <class Page>
decltype(Page::items) BearerApi::list_by_cursor(std::string_view target) const {
  decltype(Page::items) items;
  for_each_token_page(api_page_bound(provider_, target.substr(0, target.find('?'))), [&](const std::string& cursor) {
    Page page =
        read<Page>(cursor.empty() ? std::string(target) : with_query(target, "cursor=" + percent_encode(cursor)));
    for (auto& item : page.items) items.push_back(std::move(item));
    return page.next_cursor();
  });
  return items;
}

}  // namespace veydrin::net
