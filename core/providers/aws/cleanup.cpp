// The AWS cleanup: a finding's kind chooses the operation its resource declares (checks.h).
#include <array>

#include "core/providers/aws/checks.h"

namespace veydrin::aws {

CleanupOperation cleanup_operation(std::string_view resource_type) {
  static constexpr std::array kinds{&kEbsVolume,   &kElasticIp,  &kEbsSnapshot, &kLoadBalancer,
                                    &kRdsInstance, &kNatGateway, &kOldImage};
  for (const CleanableKind* kind : kinds)
    if (kind->resource_type == resource_type) return kind->clean;
  return nullptr;
}

}  // namespace veydrin::aws
