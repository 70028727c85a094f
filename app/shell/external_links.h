#pragma once
// Opening web addresses in the user's browser: http and https only, with a host and without
// control characters or blanks, handed to the desktop's opener as one argument, never through a
// shell.
#include <string>

#include "app/base/app_handle.h"

namespace veydrin::shell {

// The trimmed address when it may be opened; throws the refusal's text otherwise.
std::string checked_external_url(std::string_view url);

// `open_external_url`.
void open_external_url_body(const base::AppHandle& app, std::string url);

}  // namespace veydrin::shell
