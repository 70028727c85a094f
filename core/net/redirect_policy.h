#pragma once
// Redirects followed by hand, for a caller that sees each answer's head itself (a streamed
// download) and so cannot leave them to the client's own following: which answers are hops,
// where a hop leads, how many hops are allowed and which addresses may be asked for at all.
// Refusals are std::runtime_error whose text is the reason alone, for the caller to frame.
#include <optional>
#include <string>
#include <string_view>

namespace veydrin::net {

struct RedirectPolicy {
  int max_hops = 5;  // more: "too many redirects"
  // When set, the first address and every hop must be https; the text is the refusal.
  std::optional<std::string> https_only_refusal;

  // Throws the refusal when `url` may not be asked for.
  void check_address(std::string_view url) const;
};

// A 3xx answer other than 304 Not Modified: a hop, when it names a Location.
bool is_redirect_status(long status);

// Whether `url` is an absolute https address.
bool is_https_url(std::string_view url);

// Where a hop from `from` leads: an absolute http(s) Location as it is, a path ("/...", not
// "//...") on the origin of `from`; anything else is refused ("redirect to an unsupported
// location").
std::string redirect_target(const std::string& from, const std::string& location);

}  // namespace veydrin::net
