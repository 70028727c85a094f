#pragma once
// The proxy and AWS credential variables of the environment overlay, changed for the length of
// one account's calls and put back afterwards. Each group has one process-wide lock, granted in
// the order asked; a caller that needs both takes the proxy lock first.
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/env/environment.h"
#include "core/env/fair_mutex.h"

namespace veydrin::accounts {

inline constexpr std::array<std::string_view, 8> kProxyVariables = {
    "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY", "http_proxy", "https_proxy", "all_proxy", "no_proxy"};
inline constexpr std::array<std::string_view, 7> kAwsVariables = {
    "AWS_PROFILE",        "AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN",
    "AWS_SECURITY_TOKEN", "AWS_REGION",        "AWS_DEFAULT_REGION"};

using ProxyEnvSnapshot = std::array<std::optional<std::string>, kProxyVariables.size()>;
using AwsEnvSnapshot = std::array<std::optional<std::string>, kAwsVariables.size()>;

env::FairMutex& proxy_env_lock();
env::FairMutex& aws_env_lock();

ProxyEnvSnapshot capture_proxy_env(const env::Environment& environment);
AwsEnvSnapshot capture_aws_env(const env::Environment& environment);
// Writes a proxy mode into the variables and prints which one is in force.
void configure_proxy_env(env::Environment& environment, std::string_view mode, const std::optional<std::string>& url);

// Restores its snapshot, then releases its lock, on every path out of the holder's scope.
template <std::size_t N>
class EnvGuard {
 public:
  EnvGuard(env::Environment& environment, const std::array<std::string_view, N>& names,
           std::unique_lock<env::FairMutex> lock, std::array<std::optional<std::string>, N> snapshot)
      : environment_(&environment), names_(&names), lock_(std::move(lock)), snapshot_(std::move(snapshot)) {}
  EnvGuard(EnvGuard&&) noexcept = default;
  EnvGuard& operator=(EnvGuard&&) = delete;
  ~EnvGuard() {
    if (!lock_.owns_lock()) return;
    for (std::size_t i = 0; i < N; ++i) {
      if (snapshot_[i]) {
        environment_->set((*names_)[i], *snapshot_[i]);
      } else {
        environment_->unset((*names_)[i]);
      }
    }
  }

 private:
  env::Environment* environment_;
  const std::array<std::string_view, N>* names_;
  std::unique_lock<env::FairMutex> lock_;  // released after the variables are back
  std::array<std::optional<std::string>, N> snapshot_;
};

using ProxyEnvGuard = EnvGuard<kProxyVariables.size()>;
using AwsEnvGuard = EnvGuard<kAwsVariables.size()>;

ProxyEnvGuard apply_proxy_env_with_guard(env::Environment& environment, std::string_view mode, std::string_view url);
AwsEnvGuard apply_aws_env_with_guard(env::Environment& environment, const std::optional<std::string>& profile,
                                     const std::optional<std::string>& access_key_id,
                                     const std::optional<std::string>& secret_access_key,
                                     const std::optional<std::string>& region);

}  // namespace veydrin::accounts
