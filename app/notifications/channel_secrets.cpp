#include "app/notifications/channel_secrets.h"

#include "app/accounts/credential_masking.h"
#include "app/notifications/channel_rules.h"
#include "app/notifications/probe_targets.h"
#include "app/store/notification_channels.h"

namespace veydrin::notifications {
namespace {

// Where a channel's secrets go: the service of its method, or the origin of its URL.
std::optional<std::string> destination_of(NotificationChannel channel) {
  channel.method = normalize_notification_method_for_storage(channel.method);
  const auto url = extract_notification_probe_url(channel);
  if (!url) return std::nullopt;
  return render_probe_origin(*url);
}

}  // namespace

NotificationChannel restore_masked_channel_secrets(const store::StorePool& pool, NotificationChannel channel) {
  for (const NotificationChannel& stored : store::list_notification_channels(pool)) {
    if (stored.id == channel.id) return restore_masked_channel_secrets(stored, std::move(channel));
  }
  return channel;
}

NotificationChannel restore_masked_channel_secrets(const NotificationChannel& stored, NotificationChannel channel) {
  constexpr std::string_view refusal =
      "The channel's destination changed: enter its webhook URL and tokens again instead of the masked values.";
  std::string resolved;
  try {
    resolved = accounts::resolve_masked_secret_text(channel.config, stored.config);
  } catch (const accounts::SecretAddressChanged&) {
    throw ChannelRuleError(std::string(refusal));  // an address member of the config changed
  }
  if (resolved == channel.config) return channel;
  NotificationChannel restored = channel;
  restored.config = resolved;
  // The method's service is an address too: a telegram token must not become a webhook's.
  if (destination_of(restored) != destination_of(stored)) throw ChannelRuleError(std::string(refusal));
  return restored;
}

}  // namespace veydrin::notifications
