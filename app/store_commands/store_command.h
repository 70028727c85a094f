#pragma once
// The frame of every store-backed IPC command body: the store is opened for this one call at the
// path the application state holds and let go when the call ends, on every path. A failure to
// open it or of any statement is the store's own text, which the dispatcher answers unchanged;
// a body that returns nothing answers null.
//
//   std::vector<WastedResource> get_scan_results_body(const base::AppHandle& app) {
//     return with_store(app, [](const store::StorePool& pool) { return store::get_scan_results(pool); });
//   }
#include <utility>

#include "app/base/app_handle.h"
#include "app/base/store_access.h"
#include "app/store/store_pool.h"

namespace veydrin::store_commands {

template <class Body>
decltype(auto) with_store(const base::AppHandle& app, Body&& body) {
  const store::StorePool pool = base::open_store(app.state()->db_path);
  return std::forward<Body>(body)(pool);
}

}  // namespace veydrin::store_commands
