#pragma once
// A finding: one cloud resource that costs money and does no useful work. Every check of every
// scanner returns a list of these; the store, the user interface, the local API, reports and
// notifications all share the JSON form declared here.
#include <optional>
#include <string>
#include <tuple>

#include "core/json/codec.h"

namespace veydrin {

// The suggested action when a finding names none.
std::string default_action();

struct WastedResource {
  std::string id;  // the provider's own identifier; also the key of lifecycle records
  std::string provider;
  std::string region;
  std::string resource_type;
  std::string details;
  double estimated_monthly_cost = 0;  // US dollars per month
  std::string action_type = default_action();
  // The account that found it (its id and display name), set by the scan; absent in findings
  // stored before findings named their account. Two accounts' resources of the same name are
  // two findings, each cleaned up in its own account.
  std::optional<std::string> account_id;
  std::optional<std::string> account_name;

  bool operator==(const WastedResource&) const = default;
};

constexpr auto json_record(json::Type<WastedResource>) {
  using T = WastedResource;
  return json::record("WastedResource", std::tuple{
                                            json::required("id", &T::id),
                                            json::required("provider", &T::provider),
                                            json::required("region", &T::region),
                                            json::required("resource_type", &T::resource_type),
                                            json::required("details", &T::details),
                                            json::required("estimated_monthly_cost", &T::estimated_monthly_cost),
                                            json::defaulted("action_type", &T::action_type, &default_action),
                                            json::omitted("account_id", &T::account_id),
                                            json::omitted("account_name", &T::account_name),
                                        });
}

}  // namespace veydrin
