#pragma once
// Kubernetes resource quantities as whole millicores, MiB and GiB. Nothing here fails: a text
// that cannot be read is 0.
#include <cstdint>
#include <optional>
#include <string_view>

namespace veydrin::k8s {

std::int64_t parse_cpu_to_millicores(std::string_view quantity);
std::int64_t parse_memory_to_mib(std::string_view quantity);
// Storage in whole GiB: the MiB figure divided by 1024, rounded half away from zero.
std::int64_t parse_storage_to_gib(std::string_view quantity);

// Rounds half away from zero into 64 bits: NaN is 0, values beyond the range saturate.
std::int64_t round_saturating(double value);

}  // namespace veydrin::k8s
