#pragma once
// Which stored channels hear about a scan: the per-account channel assignments the user made,
// the routing plan of one scan, and each channel's own trigger mode and thresholds.
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/notification_channel.h"

namespace veydrin::store {
class StorePool;
}

namespace veydrin::notifications {

inline constexpr std::string_view kAllChannels = "__all_channels__";
inline constexpr std::string_view kAssignmentsSetting = "account_notification_assignments";

// Account id -> its choices: ["__all_channels__"], or distinct trimmed channel ids in byte order.
using AccountNotificationAssignments = std::map<std::string, std::vector<std::string>>;

// The setting read and normalised; a missing, unreadable or malformed one gives no assignment
// (then every channel is a candidate).
AccountNotificationAssignments load_account_notification_assignments(const store::StorePool& pool);
// One account's value: a text or an array of texts; anything else or nothing usable is "all".
std::vector<std::string> normalize_account_notification_choices(const nlohmann::json& value);

struct ChannelRoutingPlan {
  std::set<std::string> routed_channel_ids;
  bool strict_routing = false;
  bool all_channels = true;
};

ChannelRoutingPlan build_channel_routing_plan(const std::vector<std::string>& scanned_account_ids,
                                              const AccountNotificationAssignments& assignments);

// "waste_only" for "waste_only" and "waste_found" (trimmed, any ASCII case), else "scan_complete".
std::string resolve_effective_notification_trigger_mode(const std::optional<std::string>& trigger_mode);

enum class SkipReason { inactive, account_routing, trigger_policy, threshold };

struct ChannelDispatchDecision {
  bool send = false;
  std::string effective_mode;                // when sending
  SkipReason reason = SkipReason::inactive;  // when skipping
};

// Tested in order: inactive, not routed (strict routing only), then by the effective mode:
// "scan_complete" always sends; "waste_only" needs savings above 0 and both thresholds met.
ChannelDispatchDecision evaluate_channel_dispatch(const NotificationChannel& channel, const ChannelRoutingPlan& plan,
                                                  double total_savings, std::int64_t findings);

}  // namespace veydrin::notifications
