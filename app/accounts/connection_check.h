#pragma once
// The connection test of one cloud account: do these credentials work with this provider,
// through the proxy the account uses? Answers one short English text.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/accounts/connection_probes.h"
#include "core/net/endpoint_overrides.h"

namespace veydrin::store {
class StorePool;
}
namespace veydrin::base {
class Runtime;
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

// A test that failed: its error text, and the HTTP status of the provider's refusal when the
// probe had one (0 otherwise). Some failure texts name no cause ("DigitalOcean Auth Failed"):
// the status tells a refused token from an unreachable provider.
struct ConnectionTestFailure : std::runtime_error {
  ConnectionTestFailure(const std::string& text, int answer_status) : std::runtime_error(text), status(answer_status) {}
  int status;
};

// Answers the success text, or throws ConnectionTestFailure (a std::runtime_error) with the error
// text. The proxy
// variables are the same after the test as before it, on every path.
std::string test_connection(const store::StorePool& pool, env::Environment& environment,
                            const ConnectionTestRequest& request, const ConnectionTestOptions& options = {});

// A test that did not end within its caller's limit.
struct ConnectionTestTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// test_connection on the check pool, awaited at most `limit` from the moment it holds the
// proxy lock (waiting for another account's calls never uses it up). A test that outlives the
// limit is abandoned with ConnectionTestTimeout; its own deadline, a second later, ends it, and
// it restores the proxy variables and releases the lock on its way out. Otherwise answers or
// throws as test_connection. `options.overall_limit` and `on_proxy_applied` are set here.
std::string test_connection_within(base::Runtime& runtime, const store::StorePool& pool, env::Environment& environment,
                                   ConnectionTestRequest request, ConnectionTestOptions options,
                                   std::chrono::seconds limit);

}  // namespace veydrin::accounts
