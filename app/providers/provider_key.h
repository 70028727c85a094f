#pragma once
// The comparison form of a provider text, which the labels and the monitor's row keys share.
#include <string>
#include <string_view>

namespace veydrin::providers {

// ASCII letters and digits only, letters in lower case: "Google Cloud (GCP)" -> "googlecloudgcp".
std::string normalize_provider_key(std::string_view text);

}  // namespace veydrin::providers
