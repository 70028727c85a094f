#pragma once
// What a stored scan hands on: its notifications and the refresh of the monitor's figures. Each
// is filled in where its feature lands; until then nothing is sent, written or collected.
#include "app/scan/scan_phases.h"

namespace veydrin::scan {

// Tells the notification channels about the scan; never fails the scan.
void dispatch_scan_notifications(const ScanState& scan, const CompletedScan& completed);

// Starts the monitor's metric collection on the side (the scan's `metric_refresh`); the scan
// does not wait for it.
void start_post_scan_metric_refresh(const ScanState& scan);

}  // namespace veydrin::scan
