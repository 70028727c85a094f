/*
 * Connects the notification code to the desktop commands and to the scan jobs. Saving and testing
 * are thin calls into the channel functions, while the installer hands the job runner two
 * callbacks that open the store when a job finishes. Both callbacks catch std::exception, so an
 * ordinary delivery failure does not travel back into the job as an exception.
 */
#include "app/notifications/notification_commands.h"

#include "app/accounts/proxy_route.h"
#include "app/jobs/scan_jobs.h"
#include "app/notifications/channel_rules.h"
#include "app/notifications/channel_secrets.h"
#include "app/notifications/channel_test.h"
#include "app/notifications/report_email.h"
#include "app/notifications/scan_webhooks.h"
#include "app/store/notification_channels.h"
#include "app/store_commands/store_command.h"

namespace veydrin::notifications {

void save_notification_channel_body(const base::AppHandle& app, NotificationChannel channel) {
  channel = normalize_channel_for_save(std::move(channel));
  store_commands::with_store(app, [&](const store::StorePool& pool) {
    // Secrets are restored after normalising and just before the write, through the same pool, so
    // the stored row gets the real values rather than their masks.
    store::save_notification_channel(pool, restore_masked_channel_secrets(pool, std::move(channel)));
  });
}

NotificationTestDiagnostics test_notification_channel_body(const base::AppHandle& app, NotificationChannel channel) {
  return test_notification_channel(app, channel);
}

void install_scan_job_notifications() {
  jobs::ScanJobNotifier notifier;
  notifier.send_report_email = [](const base::AppHandle& app, const std::vector<std::string>& recipients,
                                  const std::string& scan_id,
                                  const std::vector<WastedResource>& findings) -> std::optional<std::string> {
    // The result is inverted from what one might expect: an empty optional means the mail was
    // accepted, and a text is the error.
    try {
      store_commands::with_store(app, [&](const store::StorePool& pool) {
        // Read on each call, so a change to the proxy settings applies to the next report without
        // a restart.
        const net::Route route = accounts::to_net_route(accounts::read_stored_proxy_settings(pool));
        send_scan_report_email(recipients, scan_id, findings, route);
      });
      return std::nullopt;
    } catch (const std::exception& failure) {
      return failure.what();
    }
  };
  notifier.dispatch_webhooks = [](const base::AppHandle& app, const jobs::ScanJobOutcome& outcome) {
    try {
      store_commands::with_store(app, [&](const store::StorePool& pool) { dispatch_scan_webhooks(pool, outcome); });
    } catch (const std::exception&) {
      // A store that cannot be opened sends nothing; the job's result stands.
    }
  };
  jobs::install_scan_job_notifier(std::move(notifier));
}

}  // namespace veydrin::notifications
