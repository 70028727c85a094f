#pragma once
// The confirmed cleanup, the only path on which the program changes a user's cloud. The
// findings are handled one at a time in the order given: each is deleted through its provider's
// row (provider_cleanups.h), then recorded by itself (cleanup history, removal from the current
// findings, audit row) and reported as a usage event. The first failure ends the command; what
// was recorded before it stays. The answer is the refreshed dashboard totals. In demonstration
// mode nothing is sent and nothing is written.
#include <vector>

#include "app/base/app_handle.h"
#include "app/cleanup/provider_cleanups.h"
#include "app/store/scan_results.h"
#include "core/model/wasted_resource.h"

namespace veydrin::cleanup {

store::DashboardStats confirm_cleanup(const base::AppHandle& app, const std::vector<WastedResource>& resources,
                                      bool demo_mode, const CleanupEndpoints& endpoints);

// The demonstration answer: the demonstration totals with the given ids counted as cleaned.
store::DashboardStats demo_cleanup_stats(const std::vector<WastedResource>& resources);

// The IPC command `confirm_cleanup`, with the installed endpoints.
store::DashboardStats confirm_cleanup_body(const base::AppHandle& app, std::vector<WastedResource> resources,
                                           bool demo_mode);
// The endpoints the IPC command uses (the public ones until tests install others).
void install_cleanup_endpoints(CleanupEndpoints endpoints);

}  // namespace veydrin::cleanup
