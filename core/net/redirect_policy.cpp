#include "core/net/redirect_policy.h"

#include <stdexcept>

#include "core/net/url.h"

namespace veydrin::net {

void RedirectPolicy::check_address(std::string_view url) const {
  if (https_only_refusal && !is_https_url(url)) throw std::runtime_error(*https_only_refusal);
}

bool is_redirect_status(long status) { return status >= 300 && status < 400 && status != 304; }

bool is_https_url(std::string_view url) {
  const auto parsed = parse_url(url);
  return parsed && parsed->scheme == "https";
}

std::string redirect_target(const std::string& from, const std::string& location) {
  if (parse_url(location)) return location;
  if (location.starts_with("/") && !location.starts_with("//")) {
    if (const auto base = parse_url(from)) return base->origin() + location;
  }
  throw std::runtime_error("redirect to an unsupported location");
}

}  // namespace veydrin::net
