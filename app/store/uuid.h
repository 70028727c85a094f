#pragma once
#include <string>

namespace veydrin::store {

// A random version-4 UUID in lower-case hexadecimal with hyphens (36 characters).
std::string new_uuid_v4();

}  // namespace veydrin::store
