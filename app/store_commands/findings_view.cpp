#include "app/store_commands/findings_view.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "core/text/utf8.h"

namespace veydrin::store_commands {

namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The full Unicode case mappings, which for ASCII text (most of it) are the ASCII ones.
std::string lower(std::string_view text) {
  return is_ascii(text) ? text::to_lower_ascii(text) : text::to_lower_unicode(text);
}
std::string upper(std::string_view text) {
  if (!is_ascii(text)) return text::to_upper_unicode(text);
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
std::string lower_or_empty(const std::optional<std::string>& text) { return text ? lower(*text) : std::string(); }

bool is_action(const EnrichedScanResult& finding, std::string_view action) {
  return upper(finding.action_type) == action;
}

int priority_rank(std::string_view priority) {
  const std::string text = lower(priority);
  if (text == "urgent") return 4;
  if (text == "high") return 3;
  if (text == "medium") return 2;
  if (text == "low") return 1;
  return 0;
}

int confidence_rank(std::string_view confidence) {
  const std::string text = lower(confidence);
  if (text == "high") return 3;
  if (text == "medium") return 2;
  if (text == "low") return 1;
  return 0;
}

double cost_of(const EnrichedScanResult& finding) {
  return std::isfinite(finding.estimated_monthly_cost) ? finding.estimated_monthly_cost : 0;
}

// An account's id, else its name, else "unattributed" (an empty text counts as none).
std::string account_key(const EnrichedScanResult& finding) {
  if (finding.account_id && !finding.account_id->empty()) return *finding.account_id;
  if (finding.account_name && !finding.account_name->empty()) return *finding.account_name;
  return "unattributed";
}

// Lower case, with every character but a to z and 0 to 9 dropped.
std::string provider_token(std::string_view provider) {
  std::string token;
  for (char c : lower(provider))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) token += c;
  return token;
}

// --- CO2e estimate ---

// A letter, a number or "_": what bounds a whole-word keyword.
bool is_word_character(UChar32 c) { return c == '_' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

bool word_character_before(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  UChar32 c = 0;
  auto offset = static_cast<std::int32_t>(at);
  U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, offset, c);
  return c >= 0 && is_word_character(c);
}

bool word_character_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  UChar32 c = 0;
  auto offset = static_cast<std::int32_t>(at);
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, static_cast<std::int32_t>(text.size()), c);
  return c >= 0 && is_word_character(c);
}

// How a keyword must stand: anywhere, as a whole word, or at a word's end.
enum class Bound { Anywhere, Word, Ending };

struct Keyword {
  std::string_view text;
  Bound bound = Bound::Anywhere;
};

bool contains(std::string_view text, const Keyword& keyword) {
  for (std::size_t at = text.find(keyword.text); at != std::string_view::npos; at = text.find(keyword.text, at + 1)) {
    if (keyword.bound == Bound::Word && word_character_before(text, at)) continue;
    if (keyword.bound != Bound::Anywhere && word_character_at(text, at + keyword.text.size())) continue;
    return true;
  }
  return false;
}

struct EmissionProfile {
  std::vector<Keyword> keywords;
  double kg_per_usd_month = 0;
};

// In the order they are tried; the first whose keywords the texts hold gives the factor.
const std::vector<EmissionProfile>& emission_profiles() {
  static const std::vector<EmissionProfile> profiles{
      {{{"gpu", Bound::Word}, {"machine learning"}, {"ml", Bound::Ending}, {"ai", Bound::Ending}}, 0.9},
      {{{"rds", Bound::Word},
        {"database"},
        {"sql", Bound::Word},
        {"postgres"},
        {"mysql"},
        {"redis"},
        {"cache"},
        {"warehouse"}},
       0.68},
      {{{"vm", Bound::Word},
        {"instance"},
        {"compute"},
        {"container"},
        {"cluster"},
        {"node"},
        {"kubernetes"},
        {"pod"},
        {"server"}},
       0.54},
      {{{"volume"},
        {"disk"},
        {"storage"},
        {"snapshot"},
        {"bucket"},
        {"s3", Bound::Word},
        {"blob"},
        {"filesystem"},
        {"file system"}},
       0.22},
      {{{"ip", Bound::Word}, {"nat"}, {"gateway"}, {"balancer"}, {"network"}, {"egress"}, {"bandwidth"}}, 0.3},
      {{{"lambda"}, {"function"}, {"serverless"}, {"app service"}}, 0.26},
  };
  return profiles;
}

constexpr double kDefaultEmissionFactor = 0.4;
constexpr double kDefaultActionMultiplier = 0.7;

double action_multiplier(std::string_view action_type) {
  static constexpr std::array<std::pair<std::string_view, double>, 5> multipliers{
      {{"DELETE", 1}, {"RIGHTSIZE", 0.65}, {"ARCHIVE", 0.55}, {"STOP", 0.8}, {"PAUSE", 0.8}}};
  const std::string action = upper(action_type);
  for (const auto& [name, multiplier] : multipliers)
    if (action == name) return multiplier;
  return kDefaultActionMultiplier;
}

// --- collation of ids ---

// The default collation of the page's sort of ids (the root locale's).
const icu::Collator& id_collator() {
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) throw std::runtime_error("The text collation could not be loaded");
    return made;
  }();
  return *collator;
}

// The id's collation key: comparing two keys byte by byte orders their ids as the collation
// compares them, and a sort over many ties then makes no collation call.
std::string collation_key(std::string_view id) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<std::int32_t>(id.size())));
  std::string key(std::max<std::size_t>(32, id.size() * 4), '\0');
  for (;;) {
    const std::int32_t needed = id_collator().getSortKey(text, reinterpret_cast<std::uint8_t*>(key.data()),
                                                         static_cast<std::int32_t>(key.size()));
    if (needed <= static_cast<std::int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(needed));
      return key;
    }
    key.resize(static_cast<std::size_t>(needed));
  }
}

// What the figures count of a finding's action and priority, read once per finding.
enum Action : std::uint8_t { kOtherAction, kDelete, kRightsize };
enum Priority : std::uint8_t { kUrgent, kHigh, kMedium, kLow };

Action action_of(const EnrichedScanResult& finding) {
  if (is_action(finding, "DELETE")) return kDelete;
  if (is_action(finding, "RIGHTSIZE")) return kRightsize;
  return kOtherAction;
}

// Anything but urgent, high or medium counts as low.
Priority priority_of(const EnrichedScanResult& finding) {
  const std::string priority = lower(finding.review_priority);
  if (priority == "urgent") return kUrgent;
  if (priority == "high") return kHigh;
  if (priority == "medium") return kMedium;
  return kLow;
}

}  // namespace

PageSpan page_span(std::size_t count, std::int64_t page, std::int64_t page_size) {
  const auto size = static_cast<std::size_t>(std::max<std::int64_t>(1, page_size));
  const auto pages = static_cast<std::int64_t>(std::max<std::size_t>(1, (count + size - 1) / size));
  const std::int64_t index = std::clamp<std::int64_t>(page, 0, pages - 1);
  const std::size_t first = static_cast<std::size_t>(index) * size;
  return {.index = index, .pages = pages, .first = first, .size = std::min(size, count - std::min(first, count))};
}

std::string finding_key(const EnrichedScanResult& finding) {
  std::string key = finding.id;
  key += '\0';
  key += finding.account_id.value_or("");
  return key;
}

double co2e_monthly_kg(const EnrichedScanResult& finding) {
  const double raw = finding.estimated_monthly_cost;
  const double cost = std::isfinite(raw) && raw > 0 ? raw : 0;
  const std::string texts = lower(finding.provider + " " + finding.resource_type + " " + finding.details);
  double factor = kDefaultEmissionFactor;
  for (const EmissionProfile& profile : emission_profiles()) {
    if (std::any_of(profile.keywords.begin(), profile.keywords.end(),
                    [&](const Keyword& keyword) { return contains(texts, keyword); })) {
      factor = profile.kg_per_usd_month;
      break;
    }
  }
  return cost * factor * action_multiplier(finding.action_type);
}

std::vector<std::size_t> review_order(const std::vector<EnrichedScanResult>& findings) {
  // The keys are read once per finding: a comparison then reads no finding's texts.
  const std::size_t count = findings.size();
  std::vector<int> rank(count);
  std::vector<double> costs(count);
  std::vector<std::string> ids(count);
  std::vector<std::size_t> positions(count);
  for (std::size_t i = 0; i < count; ++i) {
    ids[i] = collation_key(findings[i].id);
    rank[i] = priority_rank(findings[i].review_priority) * 4 + confidence_rank(findings[i].confidence_level);
    costs[i] = cost_of(findings[i]);
    positions[i] = i;
  }
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    if (rank[a] != rank[b]) return rank[a] > rank[b];
    if (costs[a] != costs[b]) return costs[a] > costs[b];
    return ids[a] < ids[b];
  });
  return positions;
}

FindingsView::FindingsView(std::vector<EnrichedScanResult> findings) {
  const std::vector<std::size_t> order = review_order(findings);
  ordered_.reserve(findings.size());
  for (std::size_t position : order) ordered_.push_back(std::move(findings[position]));
  const std::size_t count = ordered_.size();
  keys_.reserve(count);
  search_texts_.reserve(count);
  co2e_.reserve(count);
  account_.reserve(count);
  std::unordered_map<std::string, std::uint32_t> accounts;
  for (const EnrichedScanResult& finding : ordered_) {
    keys_.push_back(finding_key(finding));
    std::string searched = lower(finding.id);
    for (const std::string* text : {&finding.resource_type, &finding.details}) (searched += '\0') += lower(*text);
    for (const std::optional<std::string>* text : {&finding.account_name, &finding.account_id})
      (searched += '\0') += lower_or_empty(*text);
    search_texts_.push_back(std::move(searched));
    co2e_.push_back(co2e_monthly_kg(finding));
    account_.push_back(
        accounts.try_emplace(account_key(finding), static_cast<std::uint32_t>(accounts.size())).first->second);
    action_.push_back(action_of(finding));
    priority_.push_back(priority_of(finding));
  }
  removed_.assign(count, false);
  live_ = count;
  refigure();
}

void FindingsView::refigure() {
  std::vector<std::size_t> positions;
  positions.reserve(live_);
  for (std::size_t i = 0; i < ordered_.size(); ++i)
    if (!removed_[i]) positions.push_back(i);
  all_figures_ = figures(positions);
}

std::vector<std::size_t> FindingsView::visible(const FindingFilters& filters,
                                               const FindingsGovernance& governance) const {
  const std::string search = lower(filters.search);
  const std::string account_id = lower(filters.account_id);
  const std::string resource_type = lower(filters.resource_type);
  const bool by_owner = !filters.owner_id.empty() || !filters.org_unit_id.empty();

  // A list holds few distinct provider texts: each is matched against the filter once.
  std::vector<std::string> names;
  for (const std::string& name : filters.provider_names) names.push_back(provider_token(name));
  const std::string filter_token = provider_token(filters.provider);
  std::unordered_map<std::string_view, bool> provider_passes;
  auto provider_matches = [&](const std::string& provider) {
    if (filters.provider == "All") return true;
    auto [found, added] = provider_passes.try_emplace(provider, false);
    if (added) {
      const std::string token = provider_token(provider);
      found->second =
          names.empty() ? token == filter_token : std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return token.find(name) != std::string::npos || name.find(token) != std::string::npos;
          });
    }
    return found->second;
  };

  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < ordered_.size(); ++i) {
    if (removed_[i]) continue;
    const EnrichedScanResult& finding = ordered_[i];
    // The searched texts are joined by a NUL, which no search text holds.
    if (!search.empty() && search_texts_[i].find(search) == std::string::npos) continue;
    if (!provider_matches(finding.provider)) continue;
    if (!account_id.empty() && lower_or_empty(finding.account_id) != account_id) continue;
    if (!resource_type.empty() && lower(finding.resource_type) != resource_type) continue;
    if (filters.delete_only && action_[i] != kDelete) continue;
    if (by_owner) {
      const auto owned = governance.owner_of_finding.find(finding.id);
      const std::string owner = owned == governance.owner_of_finding.end() ? std::string() : owned->second;
      if (!filters.owner_id.empty() && owner != filters.owner_id) continue;
      if (!filters.org_unit_id.empty()) {
        const auto unit = governance.org_unit_of_owner.find(owner);
        if (unit == governance.org_unit_of_owner.end() || unit->second != filters.org_unit_id) continue;
      }
    }
    out.push_back(i);
  }
  return out;
}

SliceFigures FindingsView::figures(std::span<const std::size_t> positions) const {
  SliceFigures figures;
  std::vector<bool> account_seen;
  for (std::size_t position : positions) {
    figures.co2e_monthly_kg += co2e_[position];
    figures.savings += cost_of(ordered_[position]);
    const std::uint32_t account = account_[position];
    if (account >= account_seen.size()) account_seen.resize(account + 1, false);
    if (!account_seen[account]) {
      account_seen[account] = true;
      ++figures.accounts;
    }
    if (action_[position] == kDelete)
      ++figures.deletes;
    else if (action_[position] == kRightsize)
      ++figures.rightsizes;
    switch (priority_[position]) {
      case kUrgent:
        ++figures.priorities.urgent;
        break;
      case kHigh:
        ++figures.priorities.high;
        break;
      case kMedium:
        ++figures.priorities.medium;
        break;
      default:
        ++figures.priorities.low;
        break;
    }
  }
  figures.count = static_cast<std::int64_t>(positions.size());
  figures.co2e_annual_kg = figures.co2e_monthly_kg * 12;
  return figures;
}

void FindingsView::remove(const std::unordered_set<std::string>& keys) {
  for (std::size_t i = 0; i < ordered_.size(); ++i) {
    if (!removed_[i] && keys.contains(keys_[i])) {
      removed_[i] = true;
      --live_;
    }
  }
  refigure();
}

}  // namespace veydrin::store_commands
