#pragma once
// A scanner whose clients all point at one fake AWS endpoint, with a fixed clock.
#include <chrono>

#include "core/providers/aws/checks.h"
#include "tests/support/fake_aws.h"

namespace veydrin::aws {

// 2024-03-01T00:00:00Z
inline constexpr std::int64_t kFixedNow = 1709251200;

inline AwsSettings fake_settings(const testing::FakeAws& fake) {
  AwsSettings settings;
  settings.credentials = fake.credentials();
  settings.region = "us-east-1";
  for (const char* prefix : {"ec2", "monitoring", "rds", "elasticloadbalancing", "s3", "autoscaling"})
    settings.endpoints[prefix] = fake.base_url();
  settings.limits = {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)};
  settings.clock = [] { return std::chrono::system_clock::from_time_t(kFixedNow); };
  return settings;
}

inline Scanner fake_scanner(const testing::FakeAws& fake, ScanPolicy policy = {2.0, 5.0, 7},
                            std::vector<Policy> policies = {}) {
  return Scanner::create(load_aws_config(fake_settings(fake), env::Environment{}), std::move(policies), policy);
}

// The first value of a decoded request parameter, or "<absent>".
inline std::string param(const testing::FakeAwsCall& call, const std::string& name) {
  for (const auto& [k, v] : call.params)
    if (k == name) return v;
  return "<absent>";
}

}  // namespace veydrin::aws
