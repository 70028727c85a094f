#pragma once
// The results screen's paged commands: the window opens a view of the current findings (read
// and put in review order once), then asks it for the page it shows under its filters, for the
// row keys or rows of the whole filtered set (select-all, exports, the cleanup plan) and takes
// handled findings off it. Beside get_enriched_scan_rows, whose answer stays as it is.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/scan_results.h"
#include "app/store_commands/findings_view.h"
#include "core/json/prewritten.h"

namespace veydrin::store_commands {

// One page of a view under the filters:
//   {"view", "total" (findings on the list), "figures" (of them all), "filtered" (of the filtered
//    set), "page", "pages", "first", "top" (the filtered set's first five), "rows" (the page)}
// with "top" and "rows" as get_enriched_scan_rows's table. A page past the last shows the last.
json::Prewritten open_findings_view_body(const base::AppHandle& app, FindingFilters filters, std::int64_t page,
                                         std::int64_t page_size);
json::Prewritten get_findings_view_page_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters,
                                             std::int64_t page, std::int64_t page_size);
// The row keys of the whole filtered set, in review order, as a JSON array of strings (written
// as they are read: select-all over a million findings asks for hundreds of thousands).
json::Prewritten get_findings_view_keys_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters);
// The rows of the filtered set (those of `keys` only, when given), in review order, as a table;
// with `first` and `count`, only that stretch of them (an export reads a large set in parts).
json::Prewritten get_findings_view_rows_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters,
                                             std::optional<std::vector<std::string>> keys,
                                             std::optional<std::int64_t> first = std::nullopt,
                                             std::optional<std::int64_t> count = std::nullopt);
// Builds the view of the current findings on the blocking pool, for the next open to find it
// ready (after new findings are stored). An open meanwhile waits for this build rather than
// start another; a write meanwhile makes the next open build again; a failure is left to the
// next open to meet. `in_the_background`: on threads below normal priority, so that what else
// runs meanwhile (the window starting) goes first; an open that waits for it waits longer.
void prepare_findings_view(const base::AppHandle& app, bool in_the_background = false);

// Watches a save of the findings through this process, so that the view can be prepared from
// the findings as saved rather than read back: it notes the store as the save commits it, when
// nothing but the save was counted between its write and its commit. A view of a store written
// since is built again at the next open, as any kept view is.
class SavedFindingsView final : public store::FindingsSaveWatch {
 public:
  void written(store::sql::Connection& connection) override;
  void committed(store::sql::Connection& connection) override;
  // After the save, with the findings it saved: prepares the view from them, or as
  // prepare_findings_view does when the save could not be so noted.
  void prepare(const base::AppHandle& app, std::vector<WastedResource>&& saved);
  // The same with a copy of them (made on a few threads), for a caller that keeps them.
  void prepare(const base::AppHandle& app, const std::vector<WastedResource>& saved);

 private:
  std::uint64_t others_before_ = 0;
  std::string fingerprint_;
  std::optional<std::uint64_t> generation_;
};

// The current findings as the results view last read them, in stored order: read from the store
// (and the results view built; then `read`) only when a table they come from was written since,
// as an open of the results does; so the inventory opened after the results reads nothing.
std::shared_ptr<const std::vector<EnrichedScanResult>> kept_current_findings(const base::AppHandle& app,
                                                                             bool* read = nullptr);
// Lets go of the views an open closed and, when it read the store again (`read`), gives the
// allocator's free pages back to the system (a replaced view's rows were freed on other threads,
// in their own arenas), both on the blocking pool: at a million findings they take longer than
// the answer they would hold up.
void let_go_of_views(const base::AppHandle& app, std::vector<std::shared_ptr<const void>> closed, bool read);

// Calls `use` with the view and the positions of its whole list in review order, the view held
// as it is meanwhile (takings-off wait): an export reads every finding of the list.
void with_whole_findings_view(const base::AppHandle& app, std::int64_t view,
                              const std::function<void(const FindingsView&, std::span<const std::size_t>)>& use);

// Takes the findings of these row keys off the view.
void remove_from_findings_view_body(const base::AppHandle& app, std::int64_t view, std::vector<std::string> keys);

}  // namespace veydrin::store_commands
