#pragma once
// The credential probe of a provider: one cheap read-only call that proves the credentials. Each
// provider's description (app/providers) holds its probe; providers::connection_probes() is the
// program's table.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/accounts/credential_forms.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/route.h"

namespace veydrin::env {
class Environment;
}

namespace veydrin::accounts {

struct ProbeContext {
  net::Route route;                     // the account's proxy route
  const env::Environment* environment;  // AWS credentials are read from it
  std::string extra_ca_file;            // tests trust their own CA
  // The test's overall time limit: no request of a probe may outlive it.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // By provider key and service: tests point providers at 127.0.0.1 (AWS by service prefix, the
  // REST clouds under net::kApiService).
  net::EndpointOverrides endpoints;

  // A request limit that ends by the deadline.
  std::chrono::milliseconds limit(std::chrono::milliseconds wanted) const;
};

// Returns the success detail (a summary or a project id, where the provider gives one); throws
// a std::exception whose message goes into the provider's failure text.
using Probe = std::function<std::string(const CredentialFields&, const ProbeContext&)>;
using ProbeTable = std::map<std::string, Probe, std::less<>>;

}  // namespace veydrin::accounts
