#pragma once
// The saved notification channels as the settings screen lists and removes them. Saving,
// testing and sending belong to the notifications.
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "core/model/notification_channel.h"

namespace veydrin::store_commands {

// Every channel in the table's order, the secret members of each `config` masked (a save that
// sends them back unchanged keeps the stored ones: accounts::resolve_masked_secret_text).
std::vector<NotificationChannel> list_notification_channels_body(const base::AppHandle& app);
// Removes the channel's row only; per-account channel assignments are the page's to update.
void delete_notification_channel_body(const base::AppHandle& app, std::string id);

}  // namespace veydrin::store_commands
