#pragma once
// The confirmed cleanup, the only path on which the program changes a user's cloud. The
// findings are handled one at a time in the order given: each goes to its provider's row
// (provider_cleanups.h), whose operation reads the resource again and deletes it only while it
// still proves unused. A cleaned finding is recorded by itself (cleanup history, removal from the
// current findings, audit row) and reported as a usage event; a finding left by its operation,
// or of a provider or kind no operation here takes (not offered), is neither deleted nor
// recorded. The first failure ends the command, its text naming the finding and what happened
// to those before it; what was recorded before it stays. The answer is the refreshed dashboard
// totals and one outcome per given finding. In demonstration mode nothing is sent and nothing
// is written.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/app_handle.h"
#include "app/cleanup/provider_cleanups.h"
#include "app/store/scan_results.h"
#include "core/json/codec.h"
#include "core/model/wasted_resource.h"

namespace veydrin::cleanup {

inline constexpr std::string_view kCleaned = "cleaned";
inline constexpr std::string_view kNotOffered = "not_offered";
inline constexpr std::string_view kLeft = "left";

// What the command did with one given finding.
struct FindingOutcome {
  std::string id;
  std::string outcome;  // kCleaned, kNotOffered or kLeft
  // left: why, in the user's words; not offered: where the user can act instead; empty when cleaned
  std::string reason;

  bool operator==(const FindingOutcome&) const = default;
};

// The dashboard totals, member for member as store::DashboardStats, and the outcomes in the
// order the findings were given.
struct CleanupAnswer {
  double total_savings = 0;
  std::int64_t wasted_resource_count = 0;
  std::int64_t cleanup_count = 0;
  std::vector<store::CleanupPoint> history;
  std::vector<FindingOutcome> outcomes;

  CleanupAnswer() = default;
  CleanupAnswer(const store::DashboardStats& stats, std::vector<FindingOutcome> outcomes);
};

// A kind of finding the cleanup takes: a provider text and a resource type, both exact; no
// resource type: every kind of that provider.
struct CleanupOffer {
  std::string provider;
  std::optional<std::string> resource_type;
};

CleanupAnswer confirm_cleanup(const base::AppHandle& app, const std::vector<WastedResource>& resources, bool demo_mode,
                              const CleanupEndpoints& endpoints);
// The same over the given provider rows (tests: rows whose operations leave or refuse).
CleanupAnswer confirm_cleanup(const base::AppHandle& app, const std::vector<WastedResource>& resources, bool demo_mode,
                              const CleanupEndpoints& endpoints, std::span<const ProviderCleanupRow> rows);

// The demonstration totals: those of the demonstration data with the given ids counted as cleaned.
store::DashboardStats demo_cleanup_stats(const std::vector<WastedResource>& resources);

// The IPC command `confirm_cleanup`, with the installed endpoints.
CleanupAnswer confirm_cleanup_body(const base::AppHandle& app, std::vector<WastedResource> resources, bool demo_mode);
// The endpoints the IPC command uses (the public ones until tests install others).
void install_cleanup_endpoints(CleanupEndpoints endpoints);

// The IPC command `get_cleanup_offers`: every kind the cleanup takes, from the same rows the
// command runs, so the window can say before the user confirms which rows it will not offer.
std::vector<CleanupOffer> get_cleanup_offers_body(const base::AppHandle& app);

constexpr auto json_record(json::Type<FindingOutcome>) {
  using T = FindingOutcome;
  return json::record("FindingOutcome", std::tuple{
                                            json::required("id", &T::id),
                                            json::required("outcome", &T::outcome),
                                            json::required("reason", &T::reason),
                                        });
}

constexpr auto json_record(json::Type<CleanupAnswer>) {
  using T = CleanupAnswer;
  return json::record("CleanupAnswer", std::tuple{
                                           json::required("total_savings", &T::total_savings),
                                           json::required("wasted_resource_count", &T::wasted_resource_count),
                                           json::required("cleanup_count", &T::cleanup_count),
                                           json::required("history", &T::history),
                                           json::required("outcomes", &T::outcomes),
                                       });
}

constexpr auto json_record(json::Type<CleanupOffer>) {
  using T = CleanupOffer;
  return json::record("CleanupOffer", std::tuple{
                                          json::required("provider", &T::provider),
                                          json::omitted("resource_type", &T::resource_type),
                                      });
}

}  // namespace veydrin::cleanup
