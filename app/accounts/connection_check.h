#pragma once
// The connection test of one cloud account: do these credentials work with this provider,
// through the proxy the account uses? Answers one short English text.
#include <functional>
#include <optional>
#include <string>

#include "app/accounts/connection_probes.h"
#include "core/net/endpoint_overrides.h"

namespace veydrin::store {
class StorePool;
}

namespace veydrin::accounts {

struct ConnectionTestRequest {
  std::string provider;  // the provider key, exactly as passed
  std::string credentials;
  std::optional<std::string> region;  // AWS only
  bool silent = false;                // no usage event for a failure
  std::optional<std::string> proxy_choice;
};

struct ConnectionTestOptions {
  const ProbeTable* probes = nullptr;  // the built-in table when null
  std::string extra_ca_file;
  net::EndpointOverrides endpoints;  // tests point providers and services at 127.0.0.1
  std::chrono::milliseconds precheck_limit = std::chrono::seconds(5);
  // Every test ends by this limit, whatever the provider does. It runs from the moment the test
  // holds the proxy lock: waiting for another account's calls never uses it up.
  std::chrono::milliseconds overall_limit = std::chrono::seconds(60);
  // Called once the test holds the proxy lock and its proxy is applied.
  std::function<void()> on_proxy_applied;
};

// Answers the success text, or throws std::runtime_error with the error text. The proxy
// variables are the same after the test as before it, on every path.
std::string test_connection(const store::StorePool& pool, env::Environment& environment,
                            const ConnectionTestRequest& request, const ConnectionTestOptions& options = {});

}  // namespace veydrin::accounts
