#pragma once
// An HTTP status as people read it: "503 Service Unavailable", or the bare number when its
// reason phrase is not one we name.
#include <string>

namespace veydrin::net {

std::string reason_phrase(long status);  // empty when not named
std::string status_text(long status);

}  // namespace veydrin::net
