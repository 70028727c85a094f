#pragma once
// The resource inventory's paged commands: the window opens a view of the current findings (read
// once, with the monitor inventory rows it already holds and its provider list), then asks it
// for the slice it shows, for the row keys of the whole slice (select-all) and for the rows of the
// slice or of ticked keys (exports). Beside get_enriched_scan_rows, whose answer stays as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store_commands/inventory_view.h"
#include "core/json/prewritten.h"

namespace veydrin::store_commands {

// One page of the slice:
//   {"view", "providers" (the provider rows), "count" and "waste" (of the slice), "accounts"
//    (its top six), "page", "pages", "first", "keys" (the page's row keys), "rows" (the page, as
//    get_enriched_scan_rows's table)}
// A page past the last shows the last.
json::Prewritten open_inventory_view_body(const base::AppHandle& app, std::vector<InventoryMetricRow> metrics,
                                          std::vector<ProviderOption> providers, InventoryFilter filter,
                                          std::int64_t page, std::int64_t page_size);
json::Prewritten get_inventory_view_page_body(const base::AppHandle& app, std::int64_t view, InventoryFilter filter,
                                              std::int64_t page, std::int64_t page_size);
// The row keys of the whole slice in order; with `keys`, those of them the slice still holds. A
// JSON array of strings, written as they are made (select-all of a large slice asks for
// hundreds of thousands).
json::Prewritten get_inventory_view_keys_body(const base::AppHandle& app, std::int64_t view, InventoryFilter filter,
                                              std::optional<std::vector<std::string>> keys);
// The rows of the slice (those of `keys` only, when given), in order, as a table.
json::Prewritten get_inventory_view_rows_body(const base::AppHandle& app, std::int64_t view, InventoryFilter filter,
                                              std::optional<std::vector<std::string>> keys);

}  // namespace veydrin::store_commands
