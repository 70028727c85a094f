#include "app/store_commands/inventory_view.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "app/base/parallel_chunks.h"
#include "app/store_commands/finding_text.h"
#include "core/json/number_format.h"
#include "core/text/utf8.h"

namespace veydrin::store_commands {

namespace {

std::string account_label(const EnrichedScanResult& finding) {
  if (finding.account_name && !finding.account_name->empty()) return *finding.account_name;
  if (finding.account_id && !finding.account_id->empty()) return *finding.account_id;
  return "Unattributed";
}

// A number as the page prints it in a row key: the shortest text that reads back as the same
// value, positional from 1e-6 up to 1e21 and with an exponent ("1e+21", "1.5e-7") beyond.
std::string page_number_text(double value) {
  if (value == 0) return "0";
  const double size = std::abs(value);
  if (size >= 1e-6 && size < 1e21) return json::format_plain_decimal(value);
  const std::string text = json::format_number(value);
  const std::size_t exponent = text.find('e');
  if (exponent == std::string::npos || exponent + 1 >= text.size() || text[exponent + 1] == '-' ||
      text[exponent + 1] == '+')
    return text;
  std::string signed_exponent(text, 0, exponent + 1);
  signed_exponent += '+';
  signed_exponent.append(text, exponent + 1);
  return signed_exponent;
}

constexpr std::string_view kSummary = "summary";
constexpr std::size_t kTopAccounts = 6;

}  // namespace

ProviderKeys::ProviderKeys(std::vector<ProviderOption> options) : options_(std::move(options)) {
  for (const ProviderOption& option : options_) {
    value_tokens_.push_back(provider_name_token(option.value));
    label_tokens_.push_back(provider_name_token(option.label));
  }
}

std::string ProviderKeys::key_of(std::string_view provider) const {
  const std::string_view name = provider.empty() ? std::string_view("unknown") : provider;
  const std::string token = provider_name_token(name);
  if (token.empty()) return {};
  const auto matches = [&token](const std::string& candidate) {
    return token.find(candidate) != std::string::npos || candidate.find(token) != std::string::npos;
  };
  for (std::size_t i = 0; i < options_.size(); ++i)
    if (matches(value_tokens_[i]) || matches(label_tokens_[i])) return value_tokens_[i];
  return token;
}

std::string ProviderKeys::label_of(std::string_view key, std::string_view text) const {
  for (std::size_t i = 0; i < options_.size(); ++i)
    if (value_tokens_[i] == key) return options_[i].label;
  const std::string_view trimmed = text::trim(text);
  return trimmed.empty() ? std::string("Unknown") : std::string(trimmed);
}

InventoryView::InventoryView(std::vector<EnrichedScanResult> findings, std::span<const InventoryMetricRow> metrics,
                             std::vector<ProviderOption> options)
    : InventoryView(std::make_shared<const std::vector<EnrichedScanResult>>(std::move(findings)), metrics,
                    std::move(options)) {}

InventoryView::InventoryView(std::shared_ptr<const std::vector<EnrichedScanResult>> findings,
                             std::span<const InventoryMetricRow> metrics, std::vector<ProviderOption> options)
    : findings_(std::move(findings)) {
  const ProviderKeys keys(std::move(options));
  // A large inventory names few providers: each text is resolved once.
  std::unordered_map<std::string, std::string> resolved;
  const auto key_of = [&](const std::string& provider) -> const std::string& {
    auto found = resolved.find(provider);
    if (found == resolved.end()) found = resolved.emplace(provider, keys.key_of(provider)).first;
    return found->second;
  };

  struct Group {
    std::string label;
    std::int64_t inventory = 0;
    std::int64_t waste = 0;
    double sum = 0;
  };
  std::vector<std::pair<std::string, Group>> groups;
  std::unordered_map<std::string, std::size_t> group_at;
  const auto group = [&](const std::string& key, std::string_view text) -> Group* {
    if (key.empty()) return nullptr;
    const auto [found, added] = group_at.try_emplace(key, groups.size());
    if (added) groups.emplace_back(key, Group{.label = keys.label_of(key, text)});
    return &groups[found->second].second;
  };

  for (const InventoryMetricRow& row : metrics) {
    const std::string& key = key_of(row.provider.value_or(""));
    if (key == kSummary || row.resource_type == "Connected Account" ||
        lower_text(row.source.value_or("")) == "latest_scan")
      continue;
    if (Group* entry = group(key, row.provider.value_or(""))) entry->inventory += 1;
  }
  // The searched texts are the dearest part of a large inventory: made on a few threads.
  search_text_.resize(findings_->size());
  base::parallel_chunks(findings_->size(), [&](std::size_t first, std::size_t last) {
    std::string text;
    for (std::size_t i = first; i < last; ++i) {
      const EnrichedScanResult& finding = (*findings_)[i];
      text.clear();
      for (const std::string* part : {&finding.id, &finding.provider, &finding.region, &finding.resource_type,
                                      &finding.details, &finding.action_type}) {
        if (part != &finding.id) text += ' ';
        text += *part;
      }
      search_text_[i] = lower_text(text);
    }
  });
  provider_key_.reserve(findings_->size());
  for (const EnrichedScanResult& finding : *findings_) {
    const std::string& key = provider_key_.emplace_back(key_of(finding.provider));
    if (key == kSummary) continue;
    if (Group* entry = group(key, finding.provider)) {
      entry->waste += 1;
      entry->sum += finding_cost(finding);
    }
  }

  double total = 0;
  for (const auto& [key, entry] : groups) total += entry.sum;
  for (auto& [key, entry] : groups) {
    const std::int64_t resources = std::max(entry.inventory, entry.waste);
    providers_.push_back({
        .provider_key = key,
        .provider_label = std::move(entry.label),
        .resource_count = resources,
        .estimated_cost =
            entry.waste > 0 ? (entry.sum / static_cast<double>(entry.waste)) * static_cast<double>(resources) : 0,
        .waste_count = entry.waste,
        .waste_amount = entry.sum,
        .quantity_ratio = resources > 0 ? static_cast<double>(entry.waste) / static_cast<double>(resources) : 0,
        .amount_ratio = total > 0 ? entry.sum / total : 0,
    });
  }
}

std::vector<std::size_t> InventoryView::details(const InventoryFilter& filter) const {
  std::unordered_set<std::string> effective(filter.providers.begin(), filter.providers.end());
  if (filter.providers.empty())
    for (const InventoryProviderRow& row : providers_) effective.insert(row.provider_key);
  const std::string needle = lower_text(text::trim(filter.search));
  return base::parallel_positions(findings_->size(), [&](std::size_t i) {
    if (provider_key_[i] == kSummary || !effective.contains(provider_key_[i])) return false;
    if (!filter.account.empty() && finding_account_key((*findings_)[i]) != filter.account) return false;
    return needle.empty() || search_text_[i].find(needle) != std::string::npos;
  });
}

std::string InventoryView::row_key(std::size_t position, std::size_t index) const {
  const EnrichedScanResult& finding = (*findings_)[position];
  std::string key = provider_key_[position];
  for (const std::string* part : {&finding.id, &finding.region, &finding.resource_type}) {
    key += '|';
    key += *part;
  }
  key += '|';
  key += page_number_text(finding_cost(finding));
  key += '|';
  key += finding.action_type;
  key += '|';
  key += std::to_string(index);
  return key;
}

std::vector<InventoryAccount> InventoryView::accounts(std::span<const std::size_t> positions) const {
  std::vector<InventoryAccount> groups;
  std::vector<std::unordered_set<std::string_view>> providers;
  // By texts of the findings the view holds: a slice of a million findings copies none.
  std::unordered_map<std::string_view, std::size_t> group_at;
  for (std::size_t position : positions) {
    const EnrichedScanResult& finding = (*findings_)[position];
    const std::string_view key = finding_account_key(finding);
    const auto [found, added] = group_at.try_emplace(key, groups.size());
    if (added) {
      groups.push_back({.key = std::string(key), .label = account_label(finding)});
      providers.emplace_back();
    }
    InventoryAccount& group = groups[found->second];
    group.findings += 1;
    group.waste += finding_cost(finding);
    providers[found->second].insert(provider_key_[position]);
    group.providers = static_cast<std::int64_t>(providers[found->second].size());
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const InventoryAccount& a, const InventoryAccount& b) { return a.waste > b.waste; });
  if (groups.size() > kTopAccounts) groups.resize(kTopAccounts);
  return groups;
}

double InventoryView::waste(std::span<const std::size_t> positions) const {
  double sum = 0;
  for (std::size_t position : positions) sum += finding_cost((*findings_)[position]);
  return sum;
}

}  // namespace veydrin::store_commands
