#include "app/shell/external_links.h"

#include <stdexcept>

#include "core/env/environment.h"
#include "core/text/utf8.h"
#include "platform/opener.h"

namespace veydrin::shell {

std::string checked_external_url(std::string_view url) {
  const std::string_view trimmed = text::trim(url);
  if (trimmed.empty()) throw std::runtime_error("URL is required.");
  if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://"))
    throw std::runtime_error("Only http/https URLs are allowed.");
  return std::string(trimmed);
}

void open_external_url_body(const base::AppHandle&, std::string url) {
  const std::string address = checked_external_url(url);
  if (auto error = platform::open_with_desktop(address, env::process_environment().to_envp()))
    throw std::runtime_error(*error);
}

}  // namespace veydrin::shell
