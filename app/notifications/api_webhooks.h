#pragma once
// The webhook subscriptions: one JSON list in the setting `api_webhooks_json` (the store keeps
// the whole value protected). The API's routes edit it; the deliveries after scan jobs read it.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::notifications {

struct ApiWebhookConfig {
  std::string id;
  std::string name;
  std::string url;
  std::vector<std::string> events;  // trimmed, lower-case, sorted, unique; empty: every event
  bool is_active = true;
  std::int64_t created_at = 0;
  bool has_secret = false;
  std::optional<std::string> secret;

  bool operator==(const ApiWebhookConfig&) const = default;
};

// A stored value that exists but is not a readable list. It is never read as the empty list
// and never overwritten, so a change cannot wipe subscriptions an edit or a bug left unreadable.
class UnreadableWebhooks : public std::runtime_error {
 public:
  UnreadableWebhooks() : std::runtime_error("stored webhook subscriptions cannot be read") {}
};

inline constexpr std::string_view api_webhooks_setting = "api_webhooks_json";

// The list in stored order, secrets in the clear; a missing or empty value is the empty list.
// Throws UnreadableWebhooks, or store::Error when the store fails.
std::vector<ApiWebhookConfig> load_api_webhooks(const store::StorePool& pool);
// Replaces the whole list (store::Error on failure; the stored list then stays as it was).
void save_api_webhooks(const store::StorePool& pool, const std::vector<ApiWebhookConfig>& webhooks);
// Loads, changes and saves under one lock, so concurrent changes never overwrite each other.
void change_api_webhooks(const store::StorePool& pool,
                         const std::function<void(std::vector<ApiWebhookConfig>&)>& change);

// The answer form: no secret, and whether a non-blank one is held.
ApiWebhookConfig redact_api_webhook(ApiWebhookConfig webhook);

constexpr auto json_record(json::Type<ApiWebhookConfig>) {
  using T = ApiWebhookConfig;
  return json::record("ApiWebhookConfig", std::tuple{
                                              json::required("id", &T::id),
                                              json::required("name", &T::name),
                                              json::required("url", &T::url),
                                              json::required("events", &T::events),
                                              json::required("is_active", &T::is_active),
                                              json::required("created_at", &T::created_at),
                                              json::defaulted("has_secret", &T::has_secret),
                                              json::defaulted("secret", &T::secret),
                                          });
}

}  // namespace veydrin::notifications
