#include "app/accounts/proxy_environment.h"

#include <cstdio>

#include "app/accounts/proxy_url.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {
namespace {

template <std::size_t N>
std::array<std::optional<std::string>, N> capture(const env::Environment& environment,
                                                  const std::array<std::string_view, N>& names) {
  std::array<std::optional<std::string>, N> snapshot;
  for (std::size_t i = 0; i < N; ++i) {
    auto value = environment.get(names[i]);
    if (value && text::is_valid_utf8(*value)) snapshot[i] = std::move(value);
  }
  return snapshot;
}

}  // namespace

env::FairMutex& proxy_env_lock() {
  static env::FairMutex lock;
  return lock;
}

env::FairMutex& aws_env_lock() {
  static env::FairMutex lock;
  return lock;
}

ProxyEnvSnapshot capture_proxy_env(const env::Environment& environment) {
  return capture(environment, kProxyVariables);
}

AwsEnvSnapshot capture_aws_env(const env::Environment& environment) { return capture(environment, kAwsVariables); }

void configure_proxy_env(env::Environment& environment, std::string_view mode, const std::optional<std::string>& url) {
  std::vector<std::pair<std::string, std::optional<std::string>>> changes;
  for (auto name : kProxyVariables) changes.emplace_back(std::string(name), std::nullopt);
  std::string line;
  if (mode == "none") {
    changes[3].second = "*";  // NO_PROXY
    changes[7].second = "*";  // no_proxy
    line = "Proxy set to NONE (Direct)";
  } else if (mode == "custom" && url && !url->empty()) {
    std::string trimmed(text::trim(*url));
    for (std::size_t i : {0, 1, 2, 4, 5, 6}) changes[i].second = trimmed;
    line = "Proxy set to custom: " + mask_proxy_url(trimmed);
  } else {
    line = "Proxy set to System Default";
  }
  environment.apply(changes);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

ProxyEnvGuard apply_proxy_env_with_guard(env::Environment& environment, std::string_view mode, std::string_view url) {
  std::unique_lock lock(proxy_env_lock());
  auto snapshot = capture_proxy_env(environment);
  ProxyEnvGuard guard(environment, kProxyVariables, std::move(lock), std::move(snapshot));
  configure_proxy_env(environment, mode, std::string(url));
  return guard;
}

AwsEnvGuard apply_aws_env_with_guard(env::Environment& environment, const std::optional<std::string>& profile,
                                     const std::optional<std::string>& access_key_id,
                                     const std::optional<std::string>& secret_access_key,
                                     const std::optional<std::string>& region) {
  std::unique_lock lock(aws_env_lock());
  auto snapshot = capture_aws_env(environment);
  AwsEnvGuard guard(environment, kAwsVariables, std::move(lock), std::move(snapshot));
  environment.apply({{"AWS_PROFILE", profile},
                     {"AWS_ACCESS_KEY_ID", access_key_id},
                     {"AWS_SECRET_ACCESS_KEY", secret_access_key},
                     {"AWS_SESSION_TOKEN", std::nullopt},
                     {"AWS_SECURITY_TOKEN", std::nullopt},
                     {"AWS_REGION", region},
                     {"AWS_DEFAULT_REGION", region}});
  return guard;
}

}  // namespace veydrin::accounts
