#pragma once
// Bodies of the shell's own IPC commands.
#include <string>

#include "app/base/app_handle.h"
#include "core/json/value.h"

namespace veydrin::shell {

// `track_event`: records the page's usage event; null when done, the store's error text when the
// store cannot be opened.
void track_event_body(const base::AppHandle& app, std::string event, json::Value meta);

}  // namespace veydrin::shell
