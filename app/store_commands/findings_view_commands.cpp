#include "app/store_commands/findings_view_commands.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>

#include "app/base/parallel_chunks.h"
#include "app/store/governance_records.h"
#include "app/store/sqlite.h"
#include "app/store/table_writes.h"
#include "app/store/unix_time.h"
#include "app/store_commands/kept_views.h"
#include "app/store_commands/store_command.h"
#include "core/json/writer.h"

namespace veydrin::store_commands {

namespace {

// A screen's view and the lock that keeps a removal from changing it under a reader.
struct OpenView {
  explicit OpenView(FindingsView built) : view(std::move(built)) {}
  mutable std::shared_mutex lock;
  FindingsView view;
};

// What a view is built from: the findings, their lifecycle records (status, owner, due date) and
// the scan history (the newest scan's accounts of findings stored without one).
constexpr std::array<std::string_view, 3> kViewTables{"scanned_resources", "finding_lifecycle", "scan_history"};

// What another process's write to those tables changes: their row counts, their newest rows and
// the lifecycle records' latest change and due dates. This process's writes are counted exactly
// (table_writes.h); another instance of the program on the same file is only seen through these,
// each read through an index or a small table.
std::string tables_fingerprint(store::sql::Connection& connection) {
  store::sql::Statement read(
      connection,
      "SELECT (SELECT COUNT(*) FROM scanned_resources) || ':' || "
      "COALESCE((SELECT rowid || '@' || scanned_at FROM scanned_resources ORDER BY rowid DESC LIMIT 1), '') || ':' || "
      "(SELECT COUNT(*) || '@' || COALESCE(MAX(updated_at), '') || '@' || TOTAL(due_at) FROM finding_lifecycle) || "
      "':' || (SELECT COUNT(*) || '@' || COALESCE(MAX(id), '') FROM scan_history) AS v");
  read.step();
  return read.get<std::string>("v");
}

std::string tables_fingerprint(const store::StorePool& pool) { return tables_fingerprint(*pool.acquire()); }

// Which state of which store a view was built from: a view is kept while these stay.
struct ViewMarks {
  std::filesystem::path path;
  std::uint64_t generation = 0;
  std::string fingerprint;

  bool operator==(const ViewMarks&) const = default;
};

// A built view and the last second it stays true: a due date ahead makes its finding overdue
// once it has passed.
struct BuiltView {
  FindingsView view;
  std::int64_t true_until = 0;
};

std::int64_t soonest_due_date_from(const store::StorePool& pool, std::int64_t now) {
  std::int64_t soonest = std::numeric_limits<std::int64_t>::max();
  for (const store::FindingLifecycleRecord& record : store::list_finding_lifecycle(pool))
    if (record.due_at && *record.due_at >= now) soonest = std::min(soonest, *record.due_at);
  return soonest;
}

// The view last built from the store, kept for every open until a table it was built from has
// been written or the time passes a due date: opening the results again at a million findings
// then costs a copy of the list of what was taken off, not a read and a build. One view is built
// at a time; an open that finds one under way waits for it rather than build a second.
class KeptView {
 public:
  // A build whose builder has not started yet: whoever takes it first runs it, the pool's task
  // that was to run it or an open that would wait for it (which then never waits for a task
  // queued behind it).
  struct Queued {
    std::atomic<bool> taken = false;
    std::function<void()> run;

    void run_unless_taken() {
      if (!taken.exchange(true)) std::exchange(run, {})();
    }
  };

 private:
  struct Building {
    ViewMarks marks;
    std::uint64_t serial = 0;
    std::shared_future<std::shared_ptr<const BuiltView>> view;
    std::shared_ptr<Queued> queued;  // none for a build started at once
  };

 public:
  // A build under way, for its builder to finish.
  struct Started {
    Building building;
    std::promise<std::shared_ptr<const BuiltView>> promise;
  };

  // `built` tells whether this call built the view (rather than found it).
  FindingsView current(const store::StorePool& pool, bool* built = nullptr) {
    for (;;) {
      std::unique_lock hold(lock_);
      // Taken before the store is read: a write while it is read leaves the view marked older.
      ViewMarks marks{pool.path(), store::sql::table_write_generation(kViewTables), tables_fingerprint(pool)};
      if (built_ && built_->marks == marks) {
        const Building found = *built_;
        hold.unlock();
        if (found.queued) found.queued->run_unless_taken();
        const std::shared_ptr<const BuiltView> view = found.view.get();  // waits for a build under way
        if (store::unix_now() <= view->true_until) return view->view;
        forget(found.serial);
        continue;
      }
      Started mine = start(std::move(marks));
      hold.unlock();
      FindingsView view =
          finish(std::move(mine), pool, [&pool](std::int64_t now) { return current_enriched_scan_rows(pool, now); });
      if (built) *built = true;
      return view;
    }
  }

  // A build of the view of the store as `marks` name it, from the rows `rows(now)` gives, under
  // way from now on: run by whoever first calls `run_unless_taken` on the answer, the caller's
  // own task or an open that finds the store so.
  template <class Rows>
  std::shared_ptr<Queued> queue_build(ViewMarks marks, store::StorePool pool, Rows rows) {
    auto queued = std::make_shared<Queued>();
    const std::scoped_lock hold(lock_);
    auto started = std::make_shared<Started>(start(std::move(marks)));
    queued->run = [this, started, pool = std::move(pool), rows = std::move(rows)]() mutable {
      finish(std::move(*started), pool, std::move(rows));
    };
    built_->queued = queued;
    return queued;
  }

  // Builds the view of `started` from the rows `rows(now)` gives, for the opens that wait for
  // it and the later ones.
  template <class Rows>
  FindingsView finish(Started started, const store::StorePool& pool, Rows rows) {
    try {
      const std::int64_t now = store::unix_now();
      const std::int64_t true_until = soonest_due_date_from(pool, now);
      started.promise.set_value(std::make_shared<const BuiltView>(BuiltView{FindingsView(rows(now)), true_until}));
    } catch (...) {
      // Those waiting for it fail with the same error; the next open builds again.
      started.promise.set_exception(std::current_exception());
      forget(started.building.serial);
      throw;
    }
    return started.building.view.get()->view;
  }

 private:
  // With `lock_` held.
  Started start(ViewMarks marks) {
    Started started;
    built_ = Building{std::move(marks), ++serial_, started.promise.get_future().share(), nullptr};
    started.building = *built_;
    return started;
  }

  void forget(std::uint64_t serial) {
    const std::scoped_lock hold(lock_);
    if (built_ && built_->serial == serial) built_.reset();
  }

  std::mutex lock_;
  std::uint64_t serial_ = 0;
  std::optional<Building> built_;
};

// The niceness of a build in the background: well below the window's threads, not idle.
constexpr int kBackgroundNice = 10;

KeptView& kept_view() {
  static KeptView kept;
  return kept;
}

KeptViews<OpenView>& open_views() {
  static KeptViews<OpenView> views("The findings view has closed; reload the scan results");
  return views;
}

// The owners and org units as the store holds them now: an owner assigned since the view opened
// counts for its filters.
FindingsGovernance read_governance(const store::StorePool& pool) {
  FindingsGovernance governance{.lifecycle = store::RowsByFinding(store::list_finding_lifecycle(pool))};
  for (store::FindingOwnerRecord& owner : store::list_finding_owners(pool))
    governance.org_unit_of_owner.insert_or_assign(std::move(owner.id), std::move(owner.org_unit_id));
  return governance;
}

std::vector<std::size_t> filtered(const base::AppHandle& app, const FindingsView& view, const FindingFilters& filters) {
  const bool by_owner = !filters.owner_id.empty() || !filters.org_unit_id.empty();
  const FindingsGovernance governance =
      by_owner ? with_store(app, [](const store::StorePool& pool) { return read_governance(pool); })
               : FindingsGovernance{};
  return view.visible(filters, governance);
}

void write_rows(json::Writer& writer, const FindingsView& view, std::span<const std::size_t> positions) {
  std::vector<const EnrichedScanResult*> rows;
  rows.reserve(positions.size());
  for (std::size_t position : positions) rows.push_back(&view.at(position));
  write_enriched_rows_table(writer, rows);
}

json::Prewritten page_answer(const base::AppHandle& app, std::int64_t number, const OpenView& open,
                             const FindingFilters& filters, std::int64_t page, std::int64_t page_size) {
  const std::shared_lock hold(open.lock);
  const FindingsView& view = open.view;
  const std::vector<std::size_t> visible = filtered(app, view, filters);
  const PageSpan span = page_span(visible.size(), page, page_size);
  const std::span<const std::size_t> all(visible);

  json::Prewritten out;
  json::Writer writer(out.text);
  writer.begin_object();
  writer.key("view");
  writer.integer(number);
  writer.key("total");
  writer.integer(static_cast<std::int64_t>(view.size()));
  writer.key("figures");
  json::Codec<SliceFigures>::write(writer, view.all_figures());
  writer.key("filtered");
  json::Codec<SliceFigures>::write(writer, view.figures(visible));
  write_page_span(writer, span);
  writer.key("top");
  write_rows(writer, view, all.first(std::min<std::size_t>(5, visible.size())));
  writer.key("rows");
  write_rows(writer, view, all.subspan(span.first, span.size));
  writer.end_object();
  return out;
}

// The kept view, read and built again when the store was written since (then `built`).
FindingsView current_view(const base::AppHandle& app, bool* built) {
  return with_store(app, [&](const store::StorePool& pool) { return kept_view().current(pool, built); });
}

}  // namespace

json::Prewritten open_findings_view_body(const base::AppHandle& app, FindingFilters filters, std::int64_t page,
                                         std::int64_t page_size) {
  bool built = false;
  auto open = std::make_shared<OpenView>(current_view(app, &built));
  std::vector<std::shared_ptr<OpenView>> closed;
  const std::int64_t number = open_views().add(open, closed);
  json::Prewritten answer = page_answer(app, number, *open, filters, page, page_size);
  let_go_of_views(app, {closed.begin(), closed.end()}, built);
  return answer;
}

std::shared_ptr<const std::vector<EnrichedScanResult>> kept_current_findings(const base::AppHandle& app, bool* read) {
  return current_view(app, read).given();
}

void let_go_of_views(const base::AppHandle& app, std::vector<std::shared_ptr<const void>> closed, bool read) {
  app.runtime().spawn_blocking([closed = std::move(closed), read]() mutable {
    closed.clear();
    // Otherwise each build of a million findings leaves some hundreds of MB with the allocator.
    if (read) malloc_trim(0);
  });
}

json::Prewritten get_findings_view_page_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters,
                                             std::int64_t page, std::int64_t page_size) {
  return page_answer(app, view, *open_views().find(view), filters, page, page_size);
}

json::Prewritten get_findings_view_keys_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters) {
  const std::shared_ptr<OpenView> open = open_views().find(view);
  const std::shared_lock hold(open->lock);
  const std::vector<std::size_t> positions = filtered(app, open->view, filters);
  json::Prewritten out;
  out.text.reserve(positions.size() * 32 + 2);
  json::Writer writer(out.text);
  writer.begin_array();
  for (std::size_t position : positions) writer.string(open->view.key_at(position));
  writer.end_array();
  return out;
}

json::Prewritten get_findings_view_rows_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters,
                                             std::optional<std::vector<std::string>> keys,
                                             std::optional<std::int64_t> first, std::optional<std::int64_t> count) {
  const std::shared_ptr<OpenView> open = open_views().find(view);
  const std::shared_lock hold(open->lock);
  std::vector<std::size_t> positions = filtered(app, open->view, filters);
  if (keys) {
    const std::unordered_set<std::string> wanted(keys->begin(), keys->end());
    std::erase_if(positions, [&](std::size_t position) { return !wanted.contains(open->view.key_at(position)); });
  }
  // A negative number counts as none; a stretch past the end is empty.
  const auto at_most = [](std::optional<std::int64_t> value, std::size_t most, std::size_t otherwise) {
    return value ? std::min(static_cast<std::size_t>(std::max<std::int64_t>(*value, 0)), most) : otherwise;
  };
  std::span<const std::size_t> slice(positions);
  slice = slice.subspan(at_most(first, slice.size(), 0));
  slice = slice.first(at_most(count, slice.size(), slice.size()));
  json::Prewritten out;
  json::Writer writer(out.text);
  write_rows(writer, open->view, slice);
  return out;
}

void with_whole_findings_view(const base::AppHandle& app, std::int64_t view,
                              const std::function<void(const FindingsView&, std::span<const std::size_t>)>& use) {
  const std::shared_ptr<OpenView> open = open_views().find(view);
  const std::shared_lock hold(open->lock);
  use(open->view, filtered(app, open->view, FindingFilters{}));
}

void prepare_findings_view(const base::AppHandle& app, bool in_the_background) {
  const std::filesystem::path db_path = app.state()->db_path;
  app.runtime().spawn_blocking([db_path, in_the_background] {
    auto build = [&db_path] {
      try {
        kept_view().current(base::open_store(db_path));
      } catch (...) {
        // The next open reads the store again and answers its error.
      }
    };
    if (!in_the_background) return build();
    // A thread of its own: its priority, which the threads it starts take on, cannot be raised
    // again, and the pool's thread must keep its own.
    std::jthread([&build] {
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
      build();
    }).join();
  });
}

void SavedFindingsView::written(store::sql::Connection& connection) {
  others_before_ = store::sql::table_write_counts(connection.handle(), kViewTables).by_others;
  // The store as the commit will leave it: the write lock is held until then.
  fingerprint_ = tables_fingerprint(connection);
}

void SavedFindingsView::committed(store::sql::Connection& connection) {
  const store::sql::TableWriteCounts counts = store::sql::table_write_counts(connection.handle(), kViewTables);
  if (counts.by_others == others_before_) generation_ = counts.generation;
}

void SavedFindingsView::prepare(const base::AppHandle& app, const std::vector<WastedResource>& saved) {
  if (!generation_) return prepare_findings_view(app);
  std::vector<WastedResource> copy = base::sized_in_parallel<WastedResource>(saved.size());
  base::parallel_chunks(saved.size(), [&](std::size_t first, std::size_t last) {
    std::copy(saved.begin() + static_cast<std::ptrdiff_t>(first), saved.begin() + static_cast<std::ptrdiff_t>(last),
              copy.begin() + static_cast<std::ptrdiff_t>(first));
  });
  prepare(app, std::move(copy));
}

void SavedFindingsView::prepare(const base::AppHandle& app, std::vector<WastedResource>&& saved) {
  if (!generation_) return prepare_findings_view(app);
  store::StorePool pool = base::open_store(app.state()->db_path);
  ViewMarks marks{pool.path(), *generation_, std::move(fingerprint_)};
  const std::shared_ptr<KeptView::Queued> queued =
      kept_view().queue_build(std::move(marks), pool, [pool, saved = std::move(saved)](std::int64_t now) mutable {
        return saved_enriched_scan_rows(pool, now, std::move(saved));
      });
  app.runtime().spawn_blocking([queued] {
    try {
      queued->run_unless_taken();
    } catch (...) {
      // The next open reads the store again and answers its error.
    }
  });
}

void remove_from_findings_view_body(const base::AppHandle&, std::int64_t view, std::vector<std::string> keys) {
  const std::shared_ptr<OpenView> open = open_views().find(view);
  const std::unique_lock hold(open->lock);
  open->view.remove(std::unordered_set<std::string>(keys.begin(), keys.end()));
}

}  // namespace veydrin::store_commands
