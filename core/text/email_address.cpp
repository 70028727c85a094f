#include "core/text/email_address.h"

#include <algorithm>

#include "core/text/utf8.h"

namespace veydrin::text {

bool looks_like_email(std::string_view address) {
  if (address.empty() || address.size() > 254 || !is_valid_utf8(address)) return false;
  for (char32_t c : to_scalars(address))
    if (is_white_space(c)) return false;
  if (std::count(address.begin(), address.end(), '@') != 1) return false;
  const auto at = address.find('@');
  const auto domain = address.substr(at + 1);
  return at > 0 && !domain.empty() && domain.find('.') != std::string_view::npos && domain.front() != '.' &&
         domain.back() != '.';
}

}  // namespace veydrin::text
