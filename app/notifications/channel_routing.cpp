#include "app/notifications/channel_routing.h"

#include <algorithm>

#include "app/store/settings.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

}  // namespace

std::vector<std::string> normalize_account_notification_choices(const json::Value& value) {
  std::vector<std::string> choices;
  auto take = [&](const json::Value& element) {
    if (!element.is_string()) return;
    const std::string_view trimmed = text::trim(element.get_ref<const std::string&>());
    if (!trimmed.empty()) choices.emplace_back(trimmed);
  };
  if (value.is_string()) take(value);
  if (value.is_array())
    for (const auto& element : value) take(element);
  std::sort(choices.begin(), choices.end());
  choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
  if (choices.empty() || std::find(choices.begin(), choices.end(), kAllChannels) != choices.end())
    return {std::string(kAllChannels)};
  return choices;
}

AccountNotificationAssignments load_account_notification_assignments(const store::StorePool& pool) {
  std::string stored;
  try {
    stored = store::get_setting(pool, kAssignmentsSetting);
  } catch (const std::exception&) {
    return {};
  }
  json::Value value;
  try {
    value = json::parse(stored);
  } catch (const std::exception&) {
    return {};
  }
  AccountNotificationAssignments assignments;
  if (!value.is_object()) return assignments;
  for (const auto& [account, choices] : value.items())
    assignments[account] = normalize_account_notification_choices(choices);
  return assignments;
}

ChannelRoutingPlan build_channel_routing_plan(const std::vector<std::string>& scanned_account_ids,
                                              const AccountNotificationAssignments& assignments) {
  ChannelRoutingPlan plan;
  if (scanned_account_ids.empty() || assignments.empty()) return plan;
  plan.all_channels = false;
  for (const std::string& account : scanned_account_ids) {
    const auto found = assignments.find(account);
    if (found == assignments.end()) {
      plan.all_channels = true;
      continue;
    }
    for (const std::string& choice : found->second) {
      if (choice == kAllChannels) {
        plan.all_channels = true;
      } else {
        plan.routed_channel_ids.insert(choice);
      }
    }
  }
  plan.strict_routing = !plan.all_channels && !plan.routed_channel_ids.empty();
  return plan;
}

std::string resolve_effective_notification_trigger_mode(const std::optional<std::string>& trigger_mode) {
  if (!trigger_mode) return "scan_complete";
  const std::string mode = text::to_lower_ascii(text::trim(*trigger_mode));
  return mode == "waste_only" || mode == "waste_found" ? "waste_only" : "scan_complete";
}

ChannelDispatchDecision evaluate_channel_dispatch(const NotificationChannel& channel, const ChannelRoutingPlan& plan,
                                                  double total_savings, std::int64_t findings) {
  auto skip = [](SkipReason reason) { return ChannelDispatchDecision{.send = false, .reason = reason}; };
  if (!channel.is_active) return skip(SkipReason::inactive);
  if (plan.strict_routing && !plan.routed_channel_ids.contains(channel.id)) return skip(SkipReason::account_routing);
  std::string mode = resolve_effective_notification_trigger_mode(channel.trigger_mode);
  if (mode == "waste_only") {
    if (!(total_savings > 0)) return skip(SkipReason::trigger_policy);
    if (!(total_savings + kEpsilon >= channel.min_savings.value_or(0)) || findings < channel.min_findings.value_or(0))
      return skip(SkipReason::threshold);
  }
  return {.send = true, .effective_mode = std::move(mode)};
}

}  // namespace veydrin::notifications
