#include "core/k8s/gpu_summary.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "core/json/value.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::k8s {

namespace {

using json::Value;

const Value* pointer(const Value& v, const char* path) {
  const auto p = Value::json_pointer(path);
  return v.contains(p) ? &v.at(p) : nullptr;
}

double value_count(const Value& resources, std::string_view key) {
  auto it = resources.find(key);
  if (it == resources.end() || !it->is_string()) return 0;
  return gpu_quantity(it->get_ref<const std::string&>());
}

double gpu_count(const Value* resources) {
  if (!resources || !resources->is_object()) return 0;
  return value_count(*resources, "nvidia.com/gpu") + value_count(*resources, "amd.com/gpu");
}

// Adds the NVIDIA count and then the AMD count, one after the other.
void add_counts(double& sum, const Value* resources) {
  if (!resources || !resources->is_object()) return;
  sum += value_count(*resources, "nvidia.com/gpu");
  sum += value_count(*resources, "amd.com/gpu");
}

Value parse_listing(std::string_view text, std::string_view kind) {
  try {
    return json::parse(text);
  } catch (const std::exception& e) {
    throw std::runtime_error("invalid " + std::string(kind) + " json: " + e.what());
  }
}

double ratio_pct(double requested, double allocatable) {
  if (!(allocatable > 0)) return 0;
  return std::clamp(requested / allocatable * 100.0, 0.0, 999.0);
}

}  // namespace

double gpu_quantity(std::string_view quantity) {
  auto q = text::trim(quantity);
  if (q.empty()) return 0;
  if (q.back() == 'm') {
    const auto value = text::parse_double(text::trim(q.substr(0, q.size() - 1)));
    return value ? *value / 1000.0 : 0;
  }
  return text::parse_double(q).value_or(0);
}

std::pair<std::vector<K8sGpuNodeRow>, K8sGpuNodeRow> summarize_cluster_gpus(std::string_view nodes_json,
                                                                            std::string_view pods_json) {
  const auto nodes = parse_listing(nodes_json, "nodes");
  const auto pods = parse_listing(pods_json, "pods");

  std::unordered_map<std::string, K8sGpuNodeRow> table;
  if (const auto* items = pointer(nodes, "/items"); items && items->is_array()) {
    for (const auto& item : *items) {
      const auto* name = pointer(item, "/metadata/name");
      K8sGpuNodeRow row;
      row.node = name && name->is_string() ? name->get<std::string>() : "unknown-node";
      row.allocatable_gpus = gpu_count(pointer(item, "/status/allocatable"));
      table.insert_or_assign(row.node, row);
    }
  }
  if (const auto* items = pointer(pods, "/items"); items && items->is_array()) {
    for (const auto& item : *items) {
      const auto* node = pointer(item, "/spec/nodeName");
      if (!node || !node->is_string() || node->get_ref<const std::string&>().empty()) continue;
      auto row = table.find(node->get<std::string>());
      if (row == table.end()) continue;
      const auto* containers = pointer(item, "/spec/containers");
      if (!containers || !containers->is_array()) continue;
      for (const auto& container : *containers) {
        add_counts(row->second.requested_gpus, pointer(container, "/resources/requests"));
        add_counts(row->second.limits_gpus, pointer(container, "/resources/limits"));
      }
    }
  }

  std::vector<K8sGpuNodeRow> rows;
  rows.reserve(table.size());
  for (auto& [name, row] : table) rows.push_back(std::move(row));
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.node < b.node; });
  K8sGpuNodeRow totals{"TOTAL"};
  for (auto& row : rows) {
    row.request_ratio_pct = ratio_pct(row.requested_gpus, row.allocatable_gpus);
    totals.allocatable_gpus += row.allocatable_gpus;
    totals.requested_gpus += row.requested_gpus;
    totals.limits_gpus += row.limits_gpus;
  }
  totals.request_ratio_pct = ratio_pct(totals.requested_gpus, totals.allocatable_gpus);
  return {std::move(rows), std::move(totals)};
}

}  // namespace veydrin::k8s
