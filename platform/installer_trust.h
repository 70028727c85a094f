#pragma once
// Whether a downloaded installer may be started. The desktop platform checks the publisher's
// code signature; this platform has no such trust service, so the check fails closed: no
// downloaded installer is ever started here, and the user is told why.
#include <filesystem>
#include <optional>
#include <string>

namespace veydrin::platform {

// Nothing when the file is trusted; otherwise the reason it is not.
std::optional<std::string> verify_installer_trust(const std::filesystem::path& installer);

}  // namespace veydrin::platform
