#pragma once
// The shortening of error texts lives with the other text helpers, so the scanner library's
// tool runners use the same one.
#include "core/text/summarize_error_text.h"

namespace veydrin::base {

using text::summarize_error_text;

}  // namespace veydrin::base
