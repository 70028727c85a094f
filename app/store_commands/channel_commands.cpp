#include "app/store_commands/channel_commands.h"

#include "app/accounts/credential_masking.h"
#include "app/store/notification_channels.h"
#include "app/store_commands/store_command.h"

namespace veydrin::store_commands {

std::vector<NotificationChannel> list_notification_channels_body(const base::AppHandle& app) {
  auto channels = with_store(app, [](const store::StorePool& pool) { return store::list_notification_channels(pool); });
  for (auto& channel : channels) channel.config = accounts::mask_secret_text(channel.config);
  return channels;
}

void delete_notification_channel_body(const base::AppHandle& app, std::string id) {
  with_store(app, [&](const store::StorePool& pool) { store::delete_notification_channel(pool, id); });
}

}  // namespace veydrin::store_commands
