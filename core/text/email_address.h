#pragma once
// The one address shape check for e-mail recipients: report addresses of scan requests and the
// recipients of e-mail channels. Shape only; nothing is looked up.
#include <string_view>

namespace veydrin::text {

// 1 to 254 bytes, no Unicode white space, exactly one "@" with something before it, and a
// domain after it that holds a "." and neither begins nor ends with one.
bool looks_like_email(std::string_view address);

}  // namespace veydrin::text
