#pragma once
// The platform layer's one UTF-8 repair: text from the outside (request paths, error texts)
// reaches the page only as valid UTF-8.
#include <string>
#include <string_view>

namespace veydrin::platform {

// `bytes` with every sequence that is not valid UTF-8 replaced by U+FFFD, one per bad byte.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace veydrin::platform
