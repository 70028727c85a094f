#pragma once
// The desktop commands of the notifications, and what the program installs at start-up so that
// finished scan jobs send their report e-mail and webhooks.
#include "app/base/app_handle.h"
#include "core/model/notification_channel.h"
#include "core/model/notification_test_diagnostics.h"

namespace veydrin::notifications {

// Normalises the channel (masked secrets of the stored channel put back when its destination is
// unchanged) and stores it whole; the error text on refusal.
void save_notification_channel_body(const base::AppHandle& app, NotificationChannel channel);
NotificationTestDiagnostics test_notification_channel_body(const base::AppHandle& app, NotificationChannel channel);

// The report e-mail and the webhooks of finished scan jobs (through the global proxy route).
void install_scan_job_notifications();

}  // namespace veydrin::notifications
