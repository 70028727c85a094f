#include "app/store_commands/inventory_view_commands.h"

#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "app/store_commands/findings_view.h"
#include "app/store_commands/findings_view_commands.h"
#include "app/store_commands/kept_views.h"
#include "app/store_commands/store_command.h"
#include "core/json/writer.h"

namespace veydrin::store_commands {

namespace {

KeptViews<const InventoryView>& open_inventory_views() {
  static KeptViews<const InventoryView> views("The inventory view has closed; refresh the inventory");
  return views;
}

// The last view built and what it was built from: an open over the same read with the same
// monitor rows and provider list (the user back on the inventory) takes it as it is.
struct LastBuilt {
  std::mutex lock;
  std::weak_ptr<const InventoryView> view;
  std::vector<InventoryMetricRow> metrics;
  std::vector<ProviderOption> providers;
};

LastBuilt& last_built() {
  static LastBuilt last;
  return last;
}

std::shared_ptr<const InventoryView> inventory_view_of(std::shared_ptr<const std::vector<EnrichedScanResult>> findings,
                                                       std::vector<InventoryMetricRow> metrics,
                                                       std::vector<ProviderOption> providers) {
  LastBuilt& last = last_built();
  {
    const std::scoped_lock hold(last.lock);
    std::shared_ptr<const InventoryView> found = last.view.lock();
    if (found && found->findings().data() == findings->data() && found->findings().size() == findings->size() &&
        last.metrics == metrics && last.providers == providers)
      return found;
  }
  auto view = std::make_shared<const InventoryView>(std::move(findings), metrics, providers);
  const std::scoped_lock hold(last.lock);
  last.view = view;
  last.metrics = std::move(metrics);
  last.providers = std::move(providers);
  return view;
}

json::Prewritten inventory_page_answer(std::int64_t number, const InventoryView& view, const InventoryFilter& filter,
                                       std::int64_t page, std::int64_t page_size) {
  const std::vector<std::size_t> slice = view.details(filter);
  const PageSpan span = page_span(slice.size(), page, page_size);
  const auto shown = std::span<const std::size_t>(slice).subspan(span.first, span.size);

  json::Prewritten out;
  json::Writer writer(out.text);
  writer.begin_object();
  writer.key("view");
  writer.integer(number);
  writer.key("providers");
  json::Codec<std::vector<InventoryProviderRow>>::write(writer, view.providers());
  writer.key("count");
  writer.integer(static_cast<std::int64_t>(slice.size()));
  writer.key("waste");
  writer.number(view.waste(slice));
  writer.key("accounts");
  json::Codec<std::vector<InventoryAccount>>::write(writer, view.accounts(slice));
  write_page_span(writer, span);
  writer.key("keys");
  writer.begin_array();
  for (std::size_t i = 0; i < shown.size(); ++i) writer.string(view.row_key(shown[i], span.first + i));
  writer.end_array();
  writer.key("rows");
  write_enriched_rows_table(writer, view.findings(), shown);
  writer.end_object();
  return out;
}

// The positions of the slice whose row keys are among `keys`, in order.
std::vector<std::size_t> keyed_positions(const InventoryView& view, const std::vector<std::size_t>& slice,
                                         const std::vector<std::string>& keys) {
  const std::unordered_set<std::string> wanted(keys.begin(), keys.end());
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < slice.size(); ++i)
    if (wanted.contains(view.row_key(slice[i], i))) positions.push_back(i);
  return positions;
}

}  // namespace

json::Prewritten open_inventory_view_body(const base::AppHandle& app, std::vector<InventoryMetricRow> metrics,
                                          std::vector<ProviderOption> providers, InventoryFilter filter,
                                          std::int64_t page, std::int64_t page_size) {
  // The results view's read, kept while the store is unwritten: no second read of the findings.
  bool read = false;
  auto view = inventory_view_of(kept_current_findings(app, &read), std::move(metrics), std::move(providers));
  std::vector<std::shared_ptr<const InventoryView>> closed;
  const std::int64_t number = open_inventory_views().add(view, closed);
  json::Prewritten answer = inventory_page_answer(number, *view, filter, page, page_size);
  let_go_of_views(app, {closed.begin(), closed.end()}, read);
  return answer;
}

json::Prewritten get_inventory_view_page_body(const base::AppHandle&, std::int64_t view, InventoryFilter filter,
                                              std::int64_t page, std::int64_t page_size) {
  return inventory_page_answer(view, *open_inventory_views().find(view), filter, page, page_size);
}

json::Prewritten get_inventory_view_keys_body(const base::AppHandle&, std::int64_t view, InventoryFilter filter,
                                              std::optional<std::vector<std::string>> keys) {
  const std::shared_ptr<const InventoryView> open = open_inventory_views().find(view);
  const std::vector<std::size_t> slice = open->details(filter);
  json::Prewritten out;
  json::Writer writer(out.text);
  writer.begin_array();
  if (keys) {
    for (std::size_t index : keyed_positions(*open, slice, *keys)) writer.string(open->row_key(slice[index], index));
  } else {
    out.text.reserve(slice.size() * 64 + 2);
    for (std::size_t i = 0; i < slice.size(); ++i) writer.string(open->row_key(slice[i], i));
  }
  writer.end_array();
  return out;
}

json::Prewritten get_inventory_view_rows_body(const base::AppHandle&, std::int64_t view, InventoryFilter filter,
                                              std::optional<std::vector<std::string>> keys) {
  const std::shared_ptr<const InventoryView> open = open_inventory_views().find(view);
  std::vector<std::size_t> slice = open->details(filter);
  if (keys) {
    std::vector<std::size_t> chosen;
    for (std::size_t index : keyed_positions(*open, slice, *keys)) chosen.push_back(slice[index]);
    slice = std::move(chosen);
  }
  json::Prewritten out;
  json::Writer writer(out.text);
  write_enriched_rows_table(writer, open->findings(), slice);
  return out;
}

}  // namespace veydrin::store_commands
