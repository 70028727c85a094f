#pragma once
// The end-to-end test of one notification channel: the channel's proxy route is resolved and put
// in force, a custom proxy is pre-checked, a SOCKS5 proxy's tunnel and the destination are
// probed, and a test message is really sent (for an e-mail channel: a test report e-mail is
// requested). It always answers its diagnostics record, never an error, and records the outcome
// in the start-up log and, once the store is open, as a "NOTIFICATION_TEST" audit row.
// The desktop command and the local API's channel test both call it.
#include <filesystem>

#include "app/base/app_handle.h"
#include "core/env/environment.h"
#include "core/model/notification_channel.h"
#include "core/model/notification_test_diagnostics.h"

namespace veydrin::notifications {

// The text sent through a non-e-mail channel.
inline constexpr std::string_view kTestMessage = "\xF0\x9F\x94\x94 Veydrin: Test Notification Successful!";

// `environment` is the overlay whose proxy variables hold the channel's route for the test.
NotificationTestDiagnostics test_notification_channel(const NotificationChannel& channel,
                                                      const std::filesystem::path& db_path,
                                                      env::Environment& environment);
// The same on the application's store and the process overlay.
NotificationTestDiagnostics test_notification_channel(const base::AppHandle& app, const NotificationChannel& channel);

}  // namespace veydrin::notifications
