#include "app/api/access_gate.h"

#include <openssl/crypto.h>

#include "app/api/error_answers.h"
#include "app/base/startup_log.h"

namespace veydrin::api {

namespace {
constexpr std::string_view scheme = "Bearer ";
constexpr std::string_view unauthorized_message =
    "Missing or invalid bearer token. Use `Authorization: Bearer <api_access_token>`.";
constexpr std::string_view too_many_message = "Too many authentication failures. Retry in about one minute.";

std::string failure_key(const std::string& ip) { return "auth_fail:" + ip; }

bool blank_or_tab(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool has_valid_bearer_token(const ApiRequest& request, std::string_view expected) {
  if (expected.size() < min_access_token_length) return false;
  const std::string* header = request.header("authorization");
  if (!header || header->empty()) return false;
  for (unsigned char c : *header) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  }
  std::string_view value = *header;
  if (value.size() < scheme.size() || !value.starts_with(scheme)) return false;
  value.remove_prefix(scheme.size());
  while (!value.empty() && blank_or_tab(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank_or_tab(value.back())) value.remove_suffix(1);
  if (value.size() != expected.size()) return false;
  return CRYPTO_memcmp(value.data(), expected.data(), value.size()) == 0;
}

AuthFailureTable::AuthFailureTable(Clock clock, std::size_t max_addresses)
    : clock_(clock ? std::move(clock) : Clock(base::now_unix_ts)), max_addresses_(max_addresses) {}

AuthFailureTable::Verdict AuthFailureTable::record_failure(const std::string& client_ip) {
  const std::int64_t now = clock_();
  const std::string key = failure_key(client_ip);
  std::unique_lock lock(mutex_);
  if (now - last_sweep_ >= window_seconds || now < last_sweep_) sweep_locked(now);
  auto it = failures_.find(key);
  if (it == failures_.end()) {
    if (failures_.size() >= max_addresses_) make_room_locked();
    it = failures_.emplace(key, std::deque<std::int64_t>{}).first;
  }
  entries_.store(failures_.size(), std::memory_order_release);
  auto& times = it->second;
  while (!times.empty() && now - times.front() > window_seconds) times.pop_front();
  if (times.size() >= failure_limit) return Verdict::TooManyFailures;
  times.push_back(now);
  return Verdict::Unauthorized;
}

void AuthFailureTable::clear(const std::string& client_ip) {
  // Most admitted requests come from addresses with no record: an empty table needs no look,
  // any other a shared one first.
  if (entries_.load(std::memory_order_acquire) == 0) return;
  const std::string key = failure_key(client_ip);
  {
    std::shared_lock look(mutex_);
    if (!failures_.contains(key)) return;
  }
  std::unique_lock lock(mutex_);
  failures_.erase(key);
  entries_.store(failures_.size(), std::memory_order_release);
}

std::size_t AuthFailureTable::size() const {
  std::shared_lock lock(mutex_);
  return failures_.size();
}

std::size_t AuthFailureTable::failures_of(const std::string& client_ip) const {
  std::shared_lock lock(mutex_);
  auto it = failures_.find(failure_key(client_ip));
  return it == failures_.end() ? 0 : it->second.size();
}

void AuthFailureTable::sweep_locked(std::int64_t now) {
  last_sweep_ = now;
  std::erase_if(failures_, [now](const auto& entry) {
    return entry.second.empty() || now - entry.second.back() > window_seconds;
  });
}

void AuthFailureTable::make_room_locked() {
  auto oldest = failures_.end();
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    const std::int64_t newest = it->second.empty() ? INT64_MIN : it->second.back();
    if (oldest == failures_.end() || newest < (oldest->second.empty() ? INT64_MIN : oldest->second.back())) oldest = it;
  }
  if (oldest != failures_.end()) failures_.erase(oldest);
}

namespace {
bool passes_without_token(const ApiRequest& request) {
  return request.method == "OPTIONS" || request.path == "/status";
}
}  // namespace

std::optional<ApiResponse> enforce_api_access(const ApiRequest& request, std::string_view access_token,
                                              AuthFailureTable& failures) {
  if (passes_without_token(request)) return std::nullopt;
  return enforce_api_access_tested(request, has_valid_bearer_token(request, access_token), failures);
}

std::optional<ApiResponse> enforce_api_access_tested(const ApiRequest& request, bool carries_token,
                                                     AuthFailureTable& failures) {
  if (passes_without_token(request)) return std::nullopt;
  if (carries_token) {
    failures.clear(request.peer_ip);
    return std::nullopt;
  }
  if (failures.record_failure(request.peer_ip) == AuthFailureTable::Verdict::TooManyFailures) {
    return api_error(429, too_many_message);
  }
  ApiResponse refusal = api_error(401, unauthorized_message);
  refusal.headers.emplace_back("www-authenticate", "Bearer");
  return refusal;
}

}  // namespace veydrin::api
