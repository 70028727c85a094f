/*
 * Returns a fixed refusal for every path, without looking at the file it names.
 */
#include "platform/installer_trust.h"

namespace veydrin::platform {

std::optional<std::string> verify_installer_trust(const std::filesystem::path&) {
  return std::string("no code-signature verification is available on this platform; install the update manually");
}

}  // namespace veydrin::platform
