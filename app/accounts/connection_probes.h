#pragma once
// The credential probe of each provider: one cheap read-only call that proves the credentials.
// A provider's scanner adds its probe to the table in connection_probes.cpp when it lands.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/accounts/credential_forms.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/route.h"
#include "core/providers/rest_template/template_credentials.h"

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

// The probes of the providers whose scanners are built.
const ProbeTable& connection_probes();

// The texts of a template cloud's account, as its form reads them; unused fields stay empty.
rest_template::TemplateCredentials template_credentials(const CredentialFields& fields);

// DescribeRegions with the AWS credentials and region of the environment; throws net::Error.
void aws_describe_regions(const ProbeContext& context);

}  // namespace veydrin::accounts
