#pragma once
// One loaded AWS configuration: credentials, region and endpoints, from which every AWS service
// client of a scanner is made. Credentials follow the standard chain: explicit keys, then the
// environment keys, then the profile (AWS_PROFILE or "default") of the shared credentials and
// config files, with what that profile names (an assumed role, web identity, single sign-on,
// credential_process; credential_chain.h). Endpoints follow the standard settings
// (AWS_ENDPOINT_URL_<SERVICE>, AWS_ENDPOINT_URL, the profile's endpoint_url). The environment
// is handed in, never read at call time.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/env/environment.h"
#include "core/net/http_client.h"
#include "core/net/sign/sigv4_sender.h"

namespace veydrin::aws {

struct AwsSettings {
  std::optional<net::sign::Credentials> credentials;  // explicit keys win over every other source
  std::optional<std::string> profile;                 // in place of AWS_PROFILE; outranks the environment's keys
  std::optional<std::string> region;                  // in place of the environment and the profile
  // Base URL per service endpoint prefix ("ec2", "monitoring", "rds", "elasticloadbalancing",
  // "s3"), in place of https://{prefix}.{region}.amazonaws.com. Tests point these at 127.0.0.1.
  std::map<std::string, std::string> endpoints;
  net::HttpClient http;
  net::Route route;
  net::Limits limits;
  net::sign::Clock clock;
};

struct AwsConfig {
  net::sign::Credentials credentials;
  std::string region;             // may be empty: the caller chooses a fallback
  std::string credential_source;  // "explicit", "environment" or "profile:{name}"
  std::map<std::string, std::string> endpoints;
  std::string endpoint_url;  // for every service without its own entry; empty: AWS's own
  net::HttpClient http;
  net::Route route;
  net::Limits limits;
  net::sign::Clock clock;

  // The base URL of a service in this configuration's region. Throws net::Error (construction)
  // when there is no override and the region is empty or not a valid region name.
  std::string endpoint(const std::string& prefix) const;
};

// The profile a config-file section defines, as the AWS tools read section names: "default", or
// "profile NAME" with NAME split as a shell word (so `profile "my name"` works); nullopt for every
// other section ("sso-session x", "services x", a bare name).
std::optional<std::string> profile_of_config_section(std::string_view section_name);

// Throws net::Error (construction) when no source holds both keys, or a profile file that is
// needed cannot be read, or what a profile names is set up wrong; the errors of the calls a
// profile needs (STS, the single-sign-on portal, credential_process) as they come.
AwsConfig load_aws_config(AwsSettings settings, const env::Environment& environment);

}  // namespace veydrin::aws
