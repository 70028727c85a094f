#pragma once
// The results screen's CSV report of its whole list, written by the back end from the view the
// screen keeps open, so that a million findings never pass through the page: the page asks with
// the view, the file name and the time it shows, and reveals the saved path it is answered.
#include <cstdint>
#include <string>

#include "app/base/app_handle.h"

namespace veydrin::shell {

// IPC command `export_findings_csv`: the file the page's own CSV report was, byte for byte, under
// the cleaned name in the export folder (streamed, claimed whole as every export is). Fails with
// the closed view's text, or the export folder's.
std::string export_findings_csv_body(const base::AppHandle& app, std::int64_t view, std::string filename,
                                     std::string generated_at);

}  // namespace veydrin::shell
