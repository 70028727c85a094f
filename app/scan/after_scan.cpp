#include "app/scan/after_scan.h"

namespace veydrin::scan {

void dispatch_scan_notifications(const ScanState&, const CompletedScan&) {}

void start_post_scan_metric_refresh(const ScanState&) {}

}  // namespace veydrin::scan
