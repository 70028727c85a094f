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

}  // namespace veydrin::net
