#pragma once
// A finding: one cloud resource that costs money and does no useful work. Every check of every
// scanner returns a list of these; the store, the user interface, the local API, reports and
// notifications all share the JSON form declared here.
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

  bool operator==(const WastedResource&) const = default;
};

}  // namespace veydrin

template <>
struct veydrin::json::Record<veydrin::WastedResource> {
  using T = WastedResource;
  static constexpr std::string_view name = "WastedResource";
  static constexpr auto fields = std::tuple{
      required("id", &T::id),
      required("provider", &T::provider),
      required("region", &T::region),
      required("resource_type", &T::resource_type),
      required("details", &T::details),
      required("estimated_monthly_cost", &T::estimated_monthly_cost),
      defaulted("action_type", &T::action_type, &default_action),
  };
};
