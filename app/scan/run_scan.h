#pragma once
// One whole scan: settings and accounts read once, the selected AWS profiles and then the
// selected saved accounts scanned one after another with every enabled check, the findings
// stored with the scan's history row, and the findings answered with the failure records. Runs
// on the calling thread (a scan-pool thread); throws std::runtime_error with the scan's error text.
#include <vector>

#include "app/base/app_handle.h"
#include "app/jobs/scan_entry.h"
#include "app/scan/scan_state.h"
#include "core/model/wasted_resource.h"

namespace veydrin::scan {

jobs::ScanOutcome run_scan(const base::AppHandle& app, const ScanRequest& request, const ScanEndpoints& endpoints = {});

}  // namespace veydrin::scan
