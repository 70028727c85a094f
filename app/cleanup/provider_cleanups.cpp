#include "app/cleanup/provider_cleanups.h"

#include <array>
#include <stdexcept>

namespace veydrin::cleanup {
namespace {

// Findings the program itself raised: nothing to delete in a cloud, only the record.
CleanupOutcome record_only(const CleanupContext&, const WastedResource&) { return CleanupOutcome::cleaned; }

// A provider whose cleanup is not built yet fails plainly rather than skipping, so that the user
// never believes a resource is gone that still costs money.
CleanupOutcome azure_not_available(const CleanupContext&, const WastedResource&) {
  throw std::runtime_error("Azure cleanup is not available in this build yet");
}
CleanupOutcome gcp_not_available(const CleanupContext&, const WastedResource&) {
  throw std::runtime_error("GCP cleanup is not available in this build yet");
}

}  // namespace

std::span<const ProviderCleanupRow> provider_cleanups() {
  static constexpr std::array table{
      ProviderCleanupRow{"AWS", clean_aws_finding},
      ProviderCleanupRow{"Azure", azure_not_available},
      ProviderCleanupRow{"GCP", gcp_not_available},
      ProviderCleanupRow{"System", record_only},
  };
  return table;
}

const ProviderCleanupRow* find_provider_cleanup(std::string_view provider) {
  for (const auto& row : provider_cleanups())
    if (row.provider == provider) return &row;
  return nullptr;
}

}  // namespace veydrin::cleanup
