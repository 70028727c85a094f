#pragma once
// The ways an AWS profile gets temporary credentials, each one call: STS AssumeRole (signed with
// the source credentials), STS AssumeRoleWithWebIdentity (unsigned, the token proves who asks),
// the single-sign-on portal's GetRoleCredentials with the token that `aws sso login` cached, and
// a `credential_process` program. Failures throw net::Error with a text that names the profile
// and, for single sign-on, tells the user to run `aws sso login`.
#include <cstdint>
#include <optional>
#include <string>

#include "core/env/environment.h"
#include "core/providers/aws/aws_config.h"

namespace veydrin::aws {

struct TimedCredentials {
  net::sign::Credentials credentials;
  std::optional<std::int64_t> expires;  // seconds since the epoch; nullopt: no expiry given
};

struct AssumeRoleRequest {
  std::string role_arn;
  std::string session_name;
  std::string external_id;                       // empty: not sent
  std::optional<std::int64_t> duration_seconds;  // nullopt: STS's default
};

// `sts` holds the source credentials, the region and the endpoints.
TimedCredentials assume_role(const AwsConfig& sts, const AssumeRoleRequest& request);
// The token is read from the file at each call: the platform that writes it rotates it.
TimedCredentials assume_role_with_web_identity(const AwsConfig& sts, const AssumeRoleRequest& request,
                                               const std::string& token_file);

struct SsoRequest {
  std::string profile;     // for error texts
  std::string cache_key;   // the sso-session name, or the start URL of the older form
  std::string sso_region;  // the portal's region
  std::string account_id;
  std::string role_name;
};
// `portal` holds the endpoints and transport; its credentials are not used. `home` is the
// folder whose .aws/sso/cache holds the tokens.
TimedCredentials sso_role_credentials(const AwsConfig& portal, const SsoRequest& request, const std::string& home);

// Runs the command line (split as a shell would quote it, never run by one) with `environment`
// and `config.limits.total` as its time limit, and reads its Version 1 answer.
TimedCredentials process_credentials(const AwsConfig& config, const std::string& profile, const std::string& command,
                                     const env::Environment& environment);

}  // namespace veydrin::aws
