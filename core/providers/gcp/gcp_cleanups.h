#pragma once
// The cleanup operations of Google Cloud findings, named by the check rows (gcp_check_table.h):
// orphaned disks are deleted and unused addresses released through Compute Engine. Each reads the
// resource again at its address in the finding's own project and zone or region (a 404 leaves it
// "no longer found"), judges it as its check does (gcp_judgements.h), and deletes it only when
// that still gives DELETE; otherwise it is left with the reason. A refusal of Google throws.
#include "core/model/wasted_resource.h"
#include "core/providers/check_table.h"
#include "core/providers/gcp/gcp_scanner.h"

namespace veydrin::gcp {

CleanupResult clean_persistent_disk(const GcpScanner& scanner, const WastedResource& finding);
CleanupResult clean_external_ip(const GcpScanner& scanner, const WastedResource& finding);

inline constexpr CleanupOperation<GcpScanner> kPersistentDiskCleanup{"Persistent Disk", &clean_persistent_disk};
inline constexpr CleanupOperation<GcpScanner> kExternalIpCleanup{"External IP", &clean_external_ip};

}  // namespace veydrin::gcp
