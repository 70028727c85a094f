#include "app/store_commands/findings_view_commands.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "app/store/governance_records.h"
#include "app/store/unix_time.h"
#include "app/store_commands/store_command.h"
#include "core/json/writer.h"

namespace veydrin::store_commands {

namespace {

// A view and the lock that keeps a removal from changing it under a reader.
struct OpenView {
  explicit OpenView(std::vector<EnrichedScanResult> findings) : view(std::move(findings)) {}
  mutable std::shared_mutex lock;
  FindingsView view;
};

// The open views of this process by number. Only the newest is kept: a view of a million
// findings holds most of a gigabyte, and a screen that finds its view closed opens a new one.
class OpenViews {
 public:
  std::int64_t add(std::shared_ptr<OpenView> view) {
    const std::scoped_lock hold(lock_);
    const std::int64_t number = ++last_;
    views_.emplace(number, std::move(view));
    while (views_.size() > kKept) views_.erase(views_.begin());
    return number;
  }
  std::shared_ptr<OpenView> find(std::int64_t number) const {
    const std::scoped_lock hold(lock_);
    const auto found = views_.find(number);
    if (found == views_.end()) throw std::runtime_error("The findings view has closed; reload the scan results");
    return found->second;
  }

 private:
  static constexpr std::size_t kKept = 1;
  mutable std::mutex lock_;
  std::int64_t last_ = 0;
  std::map<std::int64_t, std::shared_ptr<OpenView>> views_;
};

OpenViews& open_views() {
  static OpenViews views;
  return views;
}

// The owners and org units as the store holds them now: an owner assigned since the view opened
// counts for its filters.
FindingsGovernance read_governance(const store::StorePool& pool) {
  FindingsGovernance governance;
  for (store::FindingLifecycleRecord& record : store::list_finding_lifecycle(pool))
    governance.owner_of_finding.insert_or_assign(std::move(record.resource_id), record.owner_id.value_or(""));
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
  writer.key("page");
  writer.integer(span.index);
  writer.key("pages");
  writer.integer(span.pages);
  writer.key("first");
  writer.integer(static_cast<std::int64_t>(span.first));
  writer.key("top");
  write_rows(writer, view, all.first(std::min<std::size_t>(5, visible.size())));
  writer.key("rows");
  write_rows(writer, view, all.subspan(span.first, span.size));
  writer.end_object();
  return out;
}

}  // namespace

json::Prewritten open_findings_view_body(const base::AppHandle& app, FindingFilters filters, std::int64_t page,
                                         std::int64_t page_size) {
  auto open = with_store(app, [](const store::StorePool& pool) {
    return std::make_shared<OpenView>(current_enriched_scan_rows(pool, store::unix_now()));
  });
  const std::int64_t number = open_views().add(open);
  return page_answer(app, number, *open, filters, page, page_size);
}

json::Prewritten get_findings_view_page_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters,
                                             std::int64_t page, std::int64_t page_size) {
  return page_answer(app, view, *open_views().find(view), filters, page, page_size);
}

std::vector<std::string> get_findings_view_keys_body(const base::AppHandle& app, std::int64_t view,
                                                     FindingFilters filters) {
  const std::shared_ptr<OpenView> open = open_views().find(view);
  const std::shared_lock hold(open->lock);
  std::vector<std::string> keys;
  for (std::size_t position : filtered(app, open->view, filters)) keys.push_back(open->view.key_at(position));
  return keys;
}

json::Prewritten get_findings_view_rows_body(const base::AppHandle& app, std::int64_t view, FindingFilters filters,
                                             std::optional<std::vector<std::string>> keys) {
  const std::shared_ptr<OpenView> open = open_views().find(view);
  const std::shared_lock hold(open->lock);
  std::vector<std::size_t> positions = filtered(app, open->view, filters);
  if (keys) {
    const std::unordered_set<std::string> wanted(keys->begin(), keys->end());
    std::erase_if(positions, [&](std::size_t position) { return !wanted.contains(open->view.key_at(position)); });
  }
  json::Prewritten out;
  json::Writer writer(out.text);
  write_rows(writer, open->view, positions);
  return out;
}

void remove_from_findings_view_body(const base::AppHandle&, std::int64_t view, std::vector<std::string> keys) {
  const std::shared_ptr<OpenView> open = open_views().find(view);
  const std::unique_lock hold(open->lock);
  open->view.remove(std::unordered_set<std::string>(keys.begin(), keys.end()));
}

}  // namespace veydrin::store_commands
