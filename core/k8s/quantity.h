#pragma once
// Kubernetes resource quantities as whole millicores, MiB and GiB. Nothing here fails: the
// parse_ functions read a text that cannot be read as 0, the read_ functions give nothing.
#include <cstdint>
#include <optional>
#include <string_view>

namespace veydrin::k8s {

std::int64_t parse_cpu_to_millicores(std::string_view quantity);
std::int64_t parse_memory_to_mib(std::string_view quantity);
// The same, with nothing for a blank text or one that cannot be read, so that an unknown figure
// is never taken for 0.
std::optional<std::int64_t> read_cpu_millicores(std::string_view quantity);
std::optional<std::int64_t> read_memory_mib(std::string_view quantity);
// Storage in whole GiB: the MiB figure divided by 1024, rounded half away from zero.
std::int64_t parse_storage_to_gib(std::string_view quantity);
std::optional<std::int64_t> read_storage_gib(std::string_view quantity);

// Rounds half away from zero into 64 bits: NaN is 0, values beyond the range saturate.
std::int64_t round_saturating(double value);

}  // namespace veydrin::k8s
