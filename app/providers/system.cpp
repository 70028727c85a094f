// The program's own findings (provider text "System"): nothing to scan, test or watch in a cloud,
// and nothing to delete there; the confirmed cleanup only records them.
#include "app/providers/provider_description.h"

namespace veydrin::providers {
namespace {

cleanup::CleanupOutcome record_only(const cleanup::CleanupContext&, const WastedResource&) {
  return cleanup::CleanupOutcome::cleaned;
}

}  // namespace

ProviderDescription describe_system() {
  return {.key = "system", .label = "System", .finding_provider = "System", .cleanup = record_only};
}

}  // namespace veydrin::providers
