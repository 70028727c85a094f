#pragma once
// The cleanup operations of Google Cloud findings, named by the check rows (gcp_check_table.h):
// orphaned disks are deleted and unused addresses released through Compute Engine, in the
// finding's zone or region.
#include "core/providers/check_table.h"
#include "core/providers/gcp/gcp_scanner.h"

namespace veydrin::gcp {

inline CleanupResult delete_persistent_disk(const GcpScanner& scanner, const WastedResource& finding) {
  scanner.delete_disk(finding.region, finding.id);
  return {.cleaned = true};
}

inline CleanupResult release_external_ip(const GcpScanner& scanner, const WastedResource& finding) {
  scanner.release_address(finding.region, finding.id);
  return {.cleaned = true};
}

inline constexpr CleanupOperation<GcpScanner> kPersistentDiskCleanup{"Persistent Disk", &delete_persistent_disk};
inline constexpr CleanupOperation<GcpScanner> kExternalIpCleanup{"External IP", &release_external_ip};

}  // namespace veydrin::gcp
