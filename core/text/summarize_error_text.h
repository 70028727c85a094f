#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace veydrin::text {

// Collapses every run of Unicode White_Space to one blank (none at either end) and keeps the
// first `limit` characters (scalar values), appending "..." when it cut anything.
std::string summarize_error_text(std::string_view text, std::size_t limit);

}  // namespace veydrin::text
