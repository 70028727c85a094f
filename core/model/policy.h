#pragma once
// A user-defined policy: resources of a target type count as waste when its conditions hold.
// Evaluated by policy/evaluate.h over one resource's metrics.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/json/codec.h"

namespace veydrin {

struct PolicyCondition {
  std::string metric;     // "cpu", "network_in", "connections" or "status"
  std::string operator_;  // ">", "<", "=", ">=", "<="
  double value = 0;
  std::optional<std::string> unit;  // a label for the user only

  bool operator==(const PolicyCondition&) const = default;
};

struct Policy {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::string target_type;  // "all", a resource type, or one of "disk", "ec2", "rds", "eip"
  std::vector<PolicyCondition> conditions;
  std::string logic;  // exactly "OR": any condition suffices; anything else: all must hold
  bool is_active = false;
  std::int32_t priority = 0;  // listing order only

  bool operator==(const Policy&) const = default;
};

constexpr auto json_record(json::Type<PolicyCondition>) {
  using T = PolicyCondition;
  return json::record("PolicyCondition", std::tuple{
                                             json::required("metric", &T::metric),
                                             json::required("operator", &T::operator_),
                                             json::required("value", &T::value),
                                             json::optional("unit", &T::unit),
                                         });
}

constexpr auto json_record(json::Type<Policy>) {
  using T = Policy;
  return json::record("Policy", std::tuple{
                                    json::required("id", &T::id),
                                    json::required("name", &T::name),
                                    json::optional("description", &T::description),
                                    json::required("target_type", &T::target_type),
                                    json::required("conditions", &T::conditions),
                                    json::required("logic", &T::logic),
                                    json::required("is_active", &T::is_active),
                                    json::required("priority", &T::priority),
                                });
}

}  // namespace veydrin
