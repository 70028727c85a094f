#include "app/shell/external_links.h"

#include <stdexcept>

#include "core/env/environment.h"
#include "core/net/url.h"
#include "core/text/utf8.h"
#include "platform/opener.h"

namespace veydrin::shell {

std::string checked_external_url(std::string_view url) {
  const std::string_view trimmed = text::trim(url);
  if (trimmed.empty()) throw std::runtime_error("URL is required.");
  bool allowed = (trimmed.starts_with("https://") || trimmed.starts_with("http://")) && net::parse_url(trimmed);
  // The opener and the browser each read an address their own way: one that holds a control
  // character or a blank could mean two different things to them.
  for (char32_t c : text::to_scalars(trimmed))
    allowed = allowed && c >= 0x20 && !(c >= 0x7f && c <= 0x9f) && !text::is_white_space(c);
  if (!allowed) throw std::runtime_error("Only http/https URLs are allowed.");
  return std::string(trimmed);
}

void open_external_url_body(const base::AppHandle&, std::string url) {
  const std::string address = checked_external_url(url);
  if (auto error = platform::open_with_desktop(address, env::child_envp())) throw std::runtime_error(*error);
}

}  // namespace veydrin::shell
