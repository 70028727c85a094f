// The Kubernetes and GPU-host inspections of a scan. Until their feature is built, each that a
// scan asks for is one failed check with a credential failure entry: never skipped in silence,
// never a success.
#include "app/scan/scan_phases.h"

namespace veydrin::scan {

void scan_local_inspections(ScanState& scan) {
  if (scan.request.include_kubernetes) scan.count_unscanned("Kubernetes (local kubeconfig)", kScanningNotAvailable);
  if (scan.request.include_ai_runtime) scan.count_unscanned("AI Runtime (local GPU)", kScanningNotAvailable);
}

}  // namespace veydrin::scan
