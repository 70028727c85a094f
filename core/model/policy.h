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

}  // namespace veydrin

template <>
struct veydrin::json::Record<veydrin::PolicyCondition> {
  using T = PolicyCondition;
  static constexpr std::string_view name = "PolicyCondition";
  static constexpr auto fields = std::tuple{
      required("metric", &T::metric),
      required("operator", &T::operator_),
      required("value", &T::value),
      optional("unit", &T::unit),
  };
};

template <>
struct veydrin::json::Record<veydrin::Policy> {
  using T = Policy;
  static constexpr std::string_view name = "Policy";
  static constexpr auto fields = std::tuple{
      required("id", &T::id),
      required("name", &T::name),
      optional("description", &T::description),
      required("target_type", &T::target_type),
      required("conditions", &T::conditions),
      required("logic", &T::logic),
      required("is_active", &T::is_active),
      required("priority", &T::priority),
  };
};
