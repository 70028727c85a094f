// The program's own findings (provider text "System"): nothing to scan, test or watch in a cloud,
// and nothing to delete there; the confirmed cleanup only records them.
#include "app/providers/provider_description.h"

namespace veydrin::providers {
namespace {

std::optional<CleanupResult> record_only(const cleanup::CleanupContext&, const WastedResource&) {
  return CleanupResult{.cleaned = true};
}

}  // namespace

// No row of the label table: "system" reads "System" as any other key without one.
ProviderDescription describe_system() {
  return {.key = "system",
          .label = {},
          .finding_provider = "System",
          .cleanup = record_only,
          .cleanup_kinds = {.every_kind = true}};
}

}  // namespace veydrin::providers
