#pragma once
// The steps of one AWS profile after its credentials are validated, in order. The first one
// announces nothing: the profile's "Validating credentials..." event stands for it.
#include <span>

#include "app/scan/step_protocol.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::scan {

std::span<const Step<aws::Scanner>> aws_steps();

}  // namespace veydrin::scan
