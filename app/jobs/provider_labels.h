#pragma once
// Provider keys ("aws", "s3compatible", ...) and the display labels that messages show.
#include <string>
#include <string_view>

namespace veydrin::jobs {

// ASCII letters and digits only, letters in lower case: "Google Cloud (GCP)" -> "googlecloudgcp".
std::string normalize_provider_key(std::string_view text);
// The display label of a key, a label or another wording of a provider.
std::string provider_label(std::string_view text);

}  // namespace veydrin::jobs
