#include "app/notifications/channel_rules.h"

#include <array>
#include <cmath>
#include <set>

#include "app/store/uuid.h"
#include "core/json/value.h"
#include "core/text/email_address.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

std::string trimmed_lower(std::string_view text) { return text::to_lower_ascii(text::trim(text)); }

}  // namespace

bool validate_notification_method(std::string_view method) {
  static constexpr std::array<std::string_view, 6> methods = {"slack",   "email",    "custom",
                                                              "webhook", "telegram", "whatsapp"};
  for (std::string_view known : methods)
    if (method == known) return true;
  return false;
}

std::string normalize_notification_method_for_storage(std::string_view method) {
  std::string name = trimmed_lower(method);
  return name == "custom" ? "webhook" : name;
}

std::string normalize_channel_trigger_mode_for_storage(const std::optional<std::string>& mode) {
  if (!mode) return "scan_complete";
  const std::string name = trimmed_lower(*mode);
  if (name.empty() || name == "inherit" || name == "scan_complete") return "scan_complete";
  if (name == "waste_only" || name == "waste_found") return "waste_only";
  throw ChannelRuleError("channel trigger_mode must be scan_complete or waste_only.");
}

std::optional<double> normalize_channel_min_savings_for_storage(std::optional<double> min_savings) {
  if (!min_savings) return std::nullopt;
  if (!std::isfinite(*min_savings)) throw ChannelRuleError("channel min_savings must be a finite number.");
  if (*min_savings < 0) throw ChannelRuleError("channel min_savings must be >= 0.");
  if (*min_savings <= kEpsilon) return std::nullopt;
  return min_savings;
}

std::optional<std::int64_t> normalize_channel_min_findings_for_storage(std::optional<std::int64_t> min_findings) {
  if (!min_findings) return std::nullopt;
  if (*min_findings < 0) throw ChannelRuleError("channel min_findings must be >= 0.");
  if (*min_findings == 0) return std::nullopt;
  return min_findings;
}

NotificationChannel normalize_channel_for_save(NotificationChannel channel) {
  channel.method = normalize_notification_method_for_storage(channel.method);
  if (!validate_notification_method(channel.method)) throw ChannelRuleError("unsupported notification method.");
  channel.trigger_mode = normalize_channel_trigger_mode_for_storage(channel.trigger_mode);
  channel.min_savings = normalize_channel_min_savings_for_storage(channel.min_savings);
  channel.min_findings = normalize_channel_min_findings_for_storage(channel.min_findings);
  return channel;
}

NotificationChannel build_notification_channel_from_create(const ApiNotificationChannelCreateRequest& request) {
  NotificationChannel channel;
  channel.name = std::string(text::trim(request.name));
  channel.method = normalize_notification_method_for_storage(request.method);
  channel.config = std::string(text::trim(request.config));
  if (channel.name.empty() || channel.method.empty() || channel.config.empty())
    throw ChannelRuleError("name, method, and config are required.");
  if (!validate_notification_method(channel.method)) throw ChannelRuleError("unsupported notification method.");
  channel.trigger_mode = normalize_channel_trigger_mode_for_storage(request.trigger_mode);
  channel.min_savings = normalize_channel_min_savings_for_storage(request.min_savings);
  channel.min_findings = normalize_channel_min_findings_for_storage(request.min_findings);
  const std::string_view id = request.id ? text::trim(*request.id) : std::string_view();
  channel.id = id.empty() ? store::new_uuid_v4() : std::string(id);
  channel.is_active = request.is_active.value_or(true);
  channel.proxy_profile_id = request.proxy_profile_id;
  return channel;
}

std::vector<std::string> parse_notification_channel_email_recipients(std::string_view config) {
  json::Value value;
  try {
    value = json::parse(config);
  } catch (const std::exception&) {
    return {};
  }
  std::vector<std::string> recipients;
  if (!value.is_object()) return recipients;
  std::set<std::string> seen;
  auto take = [&](const std::string& listed) {
    std::size_t start = 0;
    while (start <= listed.size()) {
      std::size_t end = listed.find_first_of(",;\n", start);
      if (end == std::string::npos) end = listed.size();
      const std::string_view piece = text::trim(std::string_view(listed).substr(start, end - start));
      if (!piece.empty() && text::looks_like_email(piece) && seen.insert(text::to_lower_ascii(piece)).second)
        recipients.emplace_back(piece);
      start = end + 1;
    }
  };
  for (const char* key : {"emails", "recipients"}) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_array()) continue;
    for (const auto& element : *found)
      if (element.is_string()) take(element.get<std::string>());
  }
  for (const char* key : {"email_to", "email", "to"}) {
    const auto found = value.find(key);
    if (found != value.end() && found->is_string()) take(found->get<std::string>());
  }
  return recipients;
}

}  // namespace veydrin::notifications
