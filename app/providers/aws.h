#pragma once
// The parts of AWS that its own routines call by name: the AWS profile phase of a scan runs
// these steps, and the connection test's AWS branch calls DescribeRegions.
#include <span>

#include "app/accounts/connection_probes.h"
#include "app/scan/step_protocol.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::providers {

// The steps of one AWS profile after its credentials are validated, in order.
std::span<const scan::Step<aws::Scanner>> aws_steps();

// DescribeRegions with the AWS credentials and region of the environment; throws net::Error.
void aws_describe_regions(const accounts::ProbeContext& context);

}  // namespace veydrin::providers
