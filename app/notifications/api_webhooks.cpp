#include "app/notifications/api_webhooks.h"

#include <mutex>

#include "app/store/settings.h"
#include "core/json/error.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {

namespace {
std::mutex& change_lock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

std::vector<ApiWebhookConfig> load_api_webhooks(const store::StorePool& pool) {
  const std::string stored = store::get_setting(pool, api_webhooks_setting);
  if (stored.empty()) return {};
  try {
    return json::from_text<std::vector<ApiWebhookConfig>>(stored);
  } catch (const json::Error&) {
    throw UnreadableWebhooks();
  }
}

void save_api_webhooks(const store::StorePool& pool, const std::vector<ApiWebhookConfig>& webhooks) {
  store::save_setting(pool, api_webhooks_setting, json::to_json(webhooks));
}

void change_api_webhooks(const store::StorePool& pool,
                         const std::function<void(std::vector<ApiWebhookConfig>&)>& change) {
  std::lock_guard lock(change_lock());
  std::vector<ApiWebhookConfig> webhooks = load_api_webhooks(pool);
  change(webhooks);
  save_api_webhooks(pool, webhooks);
}

ApiWebhookConfig redact_api_webhook(ApiWebhookConfig webhook) {
  webhook.has_secret = webhook.secret && !text::trim(*webhook.secret).empty();
  webhook.secret.reset();
  return webhook;
}

}  // namespace veydrin::notifications
