#include "app/cleanup/provider_cleanups.h"

#include <array>

namespace veydrin::cleanup {
namespace {

// Findings the program itself raised: nothing to delete in a cloud, only the record.
CleanupOutcome record_only(const CleanupContext&, const WastedResource&) { return CleanupOutcome::cleaned; }

}  // namespace

std::span<const ProviderCleanupRow> provider_cleanups() {
  static constexpr std::array table{
      ProviderCleanupRow{"AWS", clean_aws_finding},
      ProviderCleanupRow{"Azure", clean_azure_finding},
      ProviderCleanupRow{"GCP", clean_gcp_finding},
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
