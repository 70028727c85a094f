#pragma once
// The current findings as the page reads and changes them: the list, putting back a list kept
// aside, emptying it, and marking one finding as handled so later scans leave it out.
#include <optional>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "core/model/wasted_resource.h"

namespace veydrin::store_commands {

std::vector<WastedResource> get_scan_results_body(const base::AppHandle& app);
// Stores the list whole (findings may share an id), stamped with the time of the call.
void replace_scan_results_body(const base::AppHandle& app, std::vector<WastedResource> resources);
void clear_scan_results_body(const base::AppHandle& app);
// With the finding's account, the mark is that account's finding's alone.
void mark_resource_handled_body(const base::AppHandle& app, std::string id, std::string provider,
                                std::optional<std::string> note, std::optional<std::string> account_id);

}  // namespace veydrin::store_commands
