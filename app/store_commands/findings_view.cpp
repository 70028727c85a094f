#include "app/store_commands/findings_view.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <tuple>

#include "app/base/parallel_chunks.h"
#include "app/store_commands/finding_text.h"
#include "app/store_commands/id_collation.h"
#include "core/text/keyword_groups.h"
#include "core/text/utf8.h"

namespace veydrin::store_commands {

namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The full Unicode upper case, which for ASCII text (most of it) is the ASCII one.
std::string upper(std::string_view text) {
  if (!is_ascii(text)) return text::to_upper_unicode(text);
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool is_action(const EnrichedScanResult& finding, std::string_view action) {
  return upper(finding.action_type) == action;
}

int priority_rank(std::string_view priority) {
  const std::string text = lower_text(priority);
  if (text == "urgent") return 4;
  if (text == "high") return 3;
  if (text == "medium") return 2;
  if (text == "low") return 1;
  return 0;
}

int confidence_rank(std::string_view confidence) {
  const std::string text = lower_text(confidence);
  if (text == "high") return 3;
  if (text == "medium") return 2;
  if (text == "low") return 1;
  return 0;
}

// --- CO2e estimate ---

using Bound = text::KeywordGroups::Bound;

struct EmissionProfile {
  std::string_view key;
  std::vector<text::KeywordGroups::Keyword> keywords;
  double kg_per_usd_month = 0;
};

// In the order they are tried; the first whose keywords the texts hold gives the factor.
const std::vector<EmissionProfile>& emission_profiles() {
  static const std::vector<EmissionProfile> profiles{
      {"gpu_compute", {{"gpu", Bound::Word}, {"machine learning"}, {"ml", Bound::Ending}, {"ai", Bound::Ending}}, 0.9},
      {"database",
       {{"rds", Bound::Word},
        {"database"},
        {"sql", Bound::Word},
        {"postgres"},
        {"mysql"},
        {"redis"},
        {"cache"},
        {"warehouse"}},
       0.68},
      {"compute",
       {{"vm", Bound::Word},
        {"instance"},
        {"compute"},
        {"container"},
        {"cluster"},
        {"node"},
        {"kubernetes"},
        {"pod"},
        {"server"}},
       0.54},
      {"storage",
       {{"volume"},
        {"disk"},
        {"storage"},
        {"snapshot"},
        {"bucket"},
        {"s3", Bound::Word},
        {"blob"},
        {"filesystem"},
        {"file system"}},
       0.22},
      {"network",
       {{"ip", Bound::Word}, {"nat"}, {"gateway"}, {"balancer"}, {"network"}, {"egress"}, {"bandwidth"}},
       0.3},
      {"serverless", {{"lambda"}, {"function"}, {"serverless"}, {"app service"}}, 0.26},
  };
  return profiles;
}

// The first profile in order any of whose keywords stands somewhere in `text` (the count of
// profiles when none does).
std::size_t first_profile_in(std::string_view text) {
  static const text::KeywordGroups groups = [] {
    std::vector<std::vector<text::KeywordGroups::Keyword>> keywords;
    for (const EmissionProfile& profile : emission_profiles()) keywords.push_back(profile.keywords);
    return text::KeywordGroups(keywords);
  }();
  return groups.first_in(text);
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

// What review order reads of a finding besides its id's collation key, and its place in the
// list as the last tie-break: a sort of these gives the stable order without a stable sort.
struct ReviewRank {
  int rank = 0;
  std::uint32_t index = 0;
  double cost = 0;
  // The first bytes of the id's collation key as a number that orders as they do (zeros after
  // a shorter key): most ties of rank and cost are then decided without reading the key.
  std::uint64_t id_start = 0;
};

std::uint64_t key_start(std::string_view key) {
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < 8; ++i) start = start << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
  return start;
}

ReviewRank review_rank(const EnrichedScanResult& finding, std::size_t index, std::string_view id_key) {
  return {.rank = priority_rank(finding.review_priority) * 4 + confidence_rank(finding.confidence_level),
          .index = static_cast<std::uint32_t>(index),
          .cost = finding_cost(finding),
          .id_start = key_start(id_key)};
}

// Review order of `ranks`, whose ids' collation keys are `ids` by index.
struct BeforeInReview {
  const std::vector<std::string>* ids;
  bool operator()(const ReviewRank& a, const ReviewRank& b) const {
    if (a.rank != b.rank) return a.rank > b.rank;
    if (a.cost != b.cost) return a.cost > b.cost;
    if (a.id_start != b.id_start) return a.id_start < b.id_start;
    if (const int order = (*ids)[a.index].compare((*ids)[b.index]); order != 0) return order < 0;
    return a.index < b.index;
  }
};

// Sorts chunks of the list on a few threads, then merges neighbouring chunks (in parallel as
// well) until one is left.
void sort_in_review_order(std::vector<ReviewRank>& ranks, const BeforeInReview& before) {
  std::mutex lock;
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  base::parallel_chunks(ranks.size(), [&](std::size_t first, std::size_t last) {
    std::sort(ranks.begin() + static_cast<std::ptrdiff_t>(first), ranks.begin() + static_cast<std::ptrdiff_t>(last),
              before);
    const std::scoped_lock hold(lock);
    runs.emplace_back(first, last);
  });
  std::sort(runs.begin(), runs.end());
  while (runs.size() > 1) {
    std::vector<std::pair<std::size_t, std::size_t>> merged;
    {
      std::vector<std::jthread> merging;
      for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
        const auto [first, middle, last] = std::tuple(runs[i].first, runs[i].second, runs[i + 1].second);
        merged.emplace_back(first, last);
        merging.emplace_back([&ranks, &before, first, middle, last] {
          std::inplace_merge(ranks.begin() + static_cast<std::ptrdiff_t>(first),
                             ranks.begin() + static_cast<std::ptrdiff_t>(middle),
                             ranks.begin() + static_cast<std::ptrdiff_t>(last), before);
        });
      }
      if (runs.size() % 2) merged.push_back(runs.back());
    }
    runs = std::move(merged);
  }
}

// Numbers the distinct texts of a field, so that a filter matches each text once and then
// compares numbers.
class TextNumbers {
 public:
  std::uint32_t number(std::string_view text) {
    return numbers_.try_emplace(text, static_cast<std::uint32_t>(numbers_.size())).first->second;
  }
  // The texts by number; views into the findings the numbers were taken from.
  std::vector<std::string_view> texts() const {
    std::vector<std::string_view> out(numbers_.size());
    for (const auto& [text, number] : numbers_) out[number] = text;
    return out;
  }

 private:
  std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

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
  const std::string priority = lower_text(finding.review_priority);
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

void write_page_span(json::Writer& writer, const PageSpan& span) {
  writer.key("page");
  writer.integer(span.index);
  writer.key("pages");
  writer.integer(span.pages);
  writer.key("first");
  writer.integer(static_cast<std::int64_t>(span.first));
}

std::string finding_key(const EnrichedScanResult& finding) {
  std::string key = finding.id;
  key += '\0';
  key += finding.account_id.value_or("");
  return key;
}

namespace {

void append_lower_ascii(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  out.resize(at + text.size());
  std::transform(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

// The CO2e estimate with the lower-cased texts written into `texts`, which a caller can reuse
// from finding to finding. The texts are lower-cased together: a final sigma is final only at
// the end of a word, and ASCII text (most of it) is lowered in place.
Co2eEstimate co2e_estimate_with(const EnrichedScanResult& finding, std::string& texts) {
  const double raw = finding.estimated_monthly_cost;
  const double cost = std::isfinite(raw) && raw > 0 ? raw : 0;
  texts.clear();
  if (is_ascii(finding.provider) && is_ascii(finding.resource_type) && is_ascii(finding.details)) {
    append_lower_ascii(texts, finding.provider);
    texts += ' ';
    append_lower_ascii(texts, finding.resource_type);
    texts += ' ';
    append_lower_ascii(texts, finding.details);
  } else {
    texts = lower_text(finding.provider + " " + finding.resource_type + " " + finding.details);
  }
  const std::vector<EmissionProfile>& profiles = emission_profiles();
  const std::size_t profile = first_profile_in(texts);
  Co2eEstimate estimate{.factor = kDefaultEmissionFactor, .profile = "default"};
  if (profile < profiles.size()) {
    estimate.factor = profiles[profile].kg_per_usd_month;
    estimate.profile = profiles[profile].key;
  }
  estimate.multiplier = action_multiplier(finding.action_type);
  estimate.monthly_kg = cost * estimate.factor * estimate.multiplier;
  return estimate;
}

double co2e_monthly_kg(const EnrichedScanResult& finding, std::string& texts) {
  return co2e_estimate_with(finding, texts).monthly_kg;
}

// Appends a searched text, lower-cased, and the NUL that ends it.
void append_searched(std::string& out, std::string_view text) {
  if (is_ascii(text))
    append_lower_ascii(out, text);
  else
    out += lower_text(text);
  out += '\0';
}

}  // namespace

double co2e_monthly_kg(const EnrichedScanResult& finding) {
  std::string texts;
  return co2e_monthly_kg(finding, texts);
}

Co2eEstimate co2e_estimate(const EnrichedScanResult& finding, std::string& texts) {
  return co2e_estimate_with(finding, texts);
}

std::vector<std::size_t> review_order(const std::vector<EnrichedScanResult>& findings) {
  const IdCollationKeys collation;
  std::vector<std::string> ids;
  std::vector<ReviewRank> ranks;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    ids.push_back(collation.key(findings[i].id));
    ranks.push_back(review_rank(findings[i], i, ids.back()));
  }
  std::sort(ranks.begin(), ranks.end(), BeforeInReview{&ids});
  std::vector<std::size_t> positions;
  positions.reserve(ranks.size());
  for (const ReviewRank& rank : ranks) positions.push_back(rank.index);
  return positions;
}

namespace {

// A chunk of the first reading: where it starts, and the texts it numbered, by its own numbers.
struct ReadChunk {
  std::size_t first = 0;
  std::array<std::vector<std::string_view>, 4> texts;  // account key, provider, account id, resource type
};

// What the first reading makes of each finding, by its index in the findings as given.
struct FirstReading {
  explicit FirstReading(std::size_t count)
      : ids(count),
        short_keyed(count),
        ranks(count),
        keys(count),
        search_texts(count),
        co2e(count),
        action(count),
        priority(count),
        numbers(count) {}

  std::vector<std::string> ids;           // the ids' collation keys (a collation key is the dearest part)
  std::vector<std::uint8_t> short_keyed;  // whose key is the short key of a printable ASCII id
  bool any_collation_key = false;
  std::vector<ReviewRank> ranks;
  std::vector<std::string> keys;
  std::vector<std::string_view> search_texts;
  std::vector<double> co2e;
  std::vector<std::uint8_t> action, priority;
  // Each chunk numbers the texts it reads; the numbers are made the list's own once all are read.
  std::vector<std::array<std::uint32_t, 4>> numbers;
  std::vector<ReadChunk> chunks;  // in the order of their first findings
};

// The chunks' numbers as the list's: the list's numbering of each field's texts, and each
// chunk's numbers translated into it.
struct ListNumbers {
  std::array<TextNumbers, 4> numbered;
  std::vector<std::array<std::vector<std::uint32_t>, 4>> of_chunk;
};

ListNumbers number_for_the_list(const std::vector<ReadChunk>& chunks) {
  ListNumbers list;
  list.of_chunk.resize(chunks.size());
  for (std::size_t c = 0; c < chunks.size(); ++c)
    for (std::size_t field = 0; field < 4; ++field)
      for (std::string_view text : chunks[c].texts[field])
        list.of_chunk[c][field].push_back(list.numbered[field].number(text));
  return list;
}

}  // namespace

// Everything a filter, a figure or the order reads of a finding is made in one pass over the
// findings as given, on a few threads, so each finding is read once and in memory order; the
// sort then reads no finding's texts, and what was made is put in review order after it.
struct FindingsView::Prepared {
  explicit Prepared(std::vector<EnrichedScanResult> given);

  std::vector<EnrichedScanResult> findings;  // as given
  // By position in review order: the finding's index in `findings`, and what filters and
  // figures read of it.
  std::vector<std::uint32_t> order;
  std::vector<std::string> keys;
  std::vector<std::string_view> search_texts;  // the searched texts, lower-cased, NUL between them
  std::deque<std::string> search_arenas;       // what those views read (a deque never moves them)
  std::vector<double> co2e;
  std::vector<double> cost;
  std::vector<std::uint32_t> account;  // the account key's number, for the figures' count
  std::vector<std::uint8_t> action;    // Action
  std::vector<std::uint8_t> priority;  // Priority
  // The numbers of each finding's provider, account id and resource type texts, as given (a
  // filter lower-cases each distinct text once), and the texts by number.
  std::vector<std::uint32_t> provider;
  std::vector<std::uint32_t> account_id;
  std::vector<std::uint32_t> resource_type;
  std::vector<std::string_view> providers;
  std::vector<std::string_view> account_ids;
  std::vector<std::string_view> resource_types;

  const EnrichedScanResult& at(std::size_t position) const { return findings[order[position]]; }

 private:
  FirstReading read_each_finding();
  void collate_every_id(FirstReading& read) const;
  void place_in_review_order(FirstReading& read, const ListNumbers& list);
};

FindingsView::Prepared::Prepared(std::vector<EnrichedScanResult> given) : findings(std::move(given)) {
  FirstReading read = read_each_finding();
  const ListNumbers list = number_for_the_list(read.chunks);
  // Short keys do not compare with the collation's own: a list with an id of another kind has
  // the collation's keys for all.
  if (read.any_collation_key) collate_every_id(read);
  read.short_keyed = {};
  sort_in_review_order(read.ranks, BeforeInReview{&read.ids});
  read.ids = {};
  place_in_review_order(read, list);
}

FirstReading FindingsView::Prepared::read_each_finding() {
  const std::size_t count = findings.size();
  FirstReading read(count);
  std::atomic<bool> any_collation_key = false;
  std::mutex chunks_lock;
  base::parallel_chunks(count, [&](std::size_t first, std::size_t last) {
    const IdCollationKeys collation;
    bool made_collation_key = false;
    std::string arena;
    std::vector<std::size_t> ends;
    ends.reserve(last - first);
    std::string texts;
    std::array<TextNumbers, 4> numbered;  // account key, provider, account id, resource type
    for (std::size_t i = first; i < last; ++i) {
      const EnrichedScanResult& finding = findings[i];
      if (std::optional<std::string> key = IdCollationKeys::ascii_key(finding.id)) {
        read.ids[i] = std::move(*key);
        read.short_keyed[i] = 1;
      } else {
        read.ids[i] = collation.key(finding.id);
        made_collation_key = true;
      }
      read.ranks[i] = review_rank(finding, i, read.ids[i]);
      read.keys[i] = finding_key(finding);
      append_searched(arena, finding.id);
      append_searched(arena, finding.resource_type);
      append_searched(arena, finding.details);
      append_searched(arena, finding.account_name.value_or(""));
      append_searched(arena, finding.account_id.value_or(""));
      ends.push_back(arena.size());
      read.co2e[i] = co2e_monthly_kg(finding, texts);
      read.action[i] = action_of(finding);
      read.priority[i] = priority_of(finding);
      read.numbers[i] = {numbered[0].number(finding_account_key(finding)), numbered[1].number(finding.provider),
                         numbered[2].number(finding.account_id ? std::string_view(*finding.account_id) : ""),
                         numbered[3].number(finding.resource_type)};
    }
    if (made_collation_key) any_collation_key = true;
    ReadChunk chunk{.first = first, .texts = {}};
    for (std::size_t field = 0; field < 4; ++field) chunk.texts[field] = numbered[field].texts();
    const std::scoped_lock hold(chunks_lock);
    std::string& kept = search_arenas.emplace_back(std::move(arena));
    std::size_t start = 0;
    for (std::size_t i = first; i < last; ++i) {
      // Without the NUL that ends the last text.
      read.search_texts[i] = std::string_view(kept).substr(start, ends[i - first] - start - 1);
      start = ends[i - first];
    }
    read.chunks.push_back(std::move(chunk));
  });
  read.any_collation_key = any_collation_key;
  std::sort(read.chunks.begin(), read.chunks.end(),
            [](const ReadChunk& a, const ReadChunk& b) { return a.first < b.first; });
  return read;
}

void FindingsView::Prepared::collate_every_id(FirstReading& read) const {
  base::parallel_chunks(findings.size(), [&](std::size_t first, std::size_t last) {
    const IdCollationKeys collation;
    for (std::size_t i = first; i < last; ++i) {
      if (!read.short_keyed[i]) continue;
      read.ids[i] = collation.key(findings[i].id);
      read.ranks[i].id_start = key_start(read.ids[i]);
    }
  });
}

// What was read of each finding, moved to its position in review order (`read.ranks`, sorted).
void FindingsView::Prepared::place_in_review_order(FirstReading& read, const ListNumbers& list) {
  const std::size_t count = findings.size();
  order.resize(count);
  keys.resize(count);
  search_texts.resize(count);
  co2e.resize(count);
  cost.resize(count);
  action.resize(count);
  priority.resize(count);
  account.resize(count);
  provider.resize(count);
  account_id.resize(count);
  resource_type.resize(count);
  const std::vector<ReadChunk>& chunks = read.chunks;
  base::parallel_chunks(count, [&](std::size_t first, std::size_t last) {
    for (std::size_t position = first; position < last; ++position) {
      const std::uint32_t i = read.ranks[position].index;
      order[position] = i;
      keys[position] = std::move(read.keys[i]);
      search_texts[position] = read.search_texts[i];
      co2e[position] = read.co2e[i];
      cost[position] = read.ranks[position].cost;
      action[position] = read.action[i];
      priority[position] = read.priority[i];
      const auto chunk =
          static_cast<std::size_t>(std::upper_bound(chunks.begin(), chunks.end(), i,
                                                    [](std::size_t at, const ReadChunk& c) { return at < c.first; }) -
                                   chunks.begin() - 1);
      const std::array<std::uint32_t, 4>& of = read.numbers[i];
      account[position] = list.of_chunk[chunk][0][of[0]];
      provider[position] = list.of_chunk[chunk][1][of[1]];
      account_id[position] = list.of_chunk[chunk][2][of[2]];
      resource_type[position] = list.of_chunk[chunk][3][of[3]];
    }
  });
  providers = list.numbered[1].texts();
  account_ids = list.numbered[2].texts();
  resource_types = list.numbered[3].texts();
}

FindingsView::FindingsView(std::vector<EnrichedScanResult> findings) {
  if (findings.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Too many findings for one view");
  const std::size_t count = findings.size();
  prepared_ = std::make_shared<Prepared>(std::move(findings));
  removed_.assign(count, false);
  live_ = count;
  refigure();
}

const EnrichedScanResult& FindingsView::at(std::size_t position) const { return prepared_->at(position); }
const std::string& FindingsView::key_at(std::size_t position) const { return prepared_->keys[position]; }
std::shared_ptr<const std::vector<EnrichedScanResult>> FindingsView::given() const {
  return {prepared_, &prepared_->findings};
}

void FindingsView::refigure() {
  std::vector<std::size_t> positions;
  positions.reserve(live_);
  for (std::size_t i = 0; i < removed_.size(); ++i)
    if (!removed_[i]) positions.push_back(i);
  all_figures_ = figures(positions);
}

std::vector<std::size_t> FindingsView::visible(const FindingFilters& filters,
                                               const FindingsGovernance& governance) const {
  const Prepared& p = *prepared_;
  const std::string search = lower_text(filters.search);
  const std::string account_id = lower_text(filters.account_id);
  const std::string resource_type = lower_text(filters.resource_type);
  const bool by_owner = !filters.owner_id.empty() || !filters.org_unit_id.empty();

  // Whether each distinct provider, account id and resource type text passes its filter.
  std::vector<std::string> names;
  for (const std::string& name : filters.provider_names) names.push_back(provider_name_token(name));
  const std::string filter_token = provider_name_token(filters.provider);
  std::vector<char> provider_passes;
  for (std::string_view provider : p.providers) {
    const std::string token = provider_name_token(provider);
    provider_passes.push_back(
        filters.provider == "All" ||
        (names.empty() ? token == filter_token : std::any_of(names.begin(), names.end(), [&](const std::string& name) {
          return token.find(name) != std::string::npos || name.find(token) != std::string::npos;
        })));
  }
  std::vector<char> account_passes;
  for (std::string_view text : p.account_ids)
    account_passes.push_back(account_id.empty() || lower_text(text) == account_id);
  std::vector<char> type_passes;
  for (std::string_view text : p.resource_types)
    type_passes.push_back(resource_type.empty() || lower_text(text) == resource_type);

  auto passes = [&](std::size_t i) {
    if (removed_[i]) return false;
    if (!provider_passes[p.provider[i]] || !account_passes[p.account_id[i]] || !type_passes[p.resource_type[i]])
      return false;
    if (filters.delete_only && p.action[i] != kDelete) return false;
    // The searched texts are joined by a NUL, which no search text holds.
    if (!search.empty() && p.search_texts[i].find(search) == std::string::npos) return false;
    if (by_owner) {
      static const std::string no_owner;
      const EnrichedScanResult& finding = p.at(i);
      const auto* record = governance.lifecycle.find(finding.id, finding.provider, finding.account_id);
      const std::string& owner = record && record->owner_id ? *record->owner_id : no_owner;
      if (!filters.owner_id.empty() && owner != filters.owner_id) return false;
      if (!filters.org_unit_id.empty()) {
        const auto unit = governance.org_unit_of_owner.find(owner);
        if (unit == governance.org_unit_of_owner.end() || unit->second != filters.org_unit_id) return false;
      }
    }
    return true;
  };

  // In review order: the positions are.
  return base::parallel_positions(p.order.size(), passes);
}

SliceFigures FindingsView::figures(std::span<const std::size_t> positions) const {
  const Prepared& p = *prepared_;
  SliceFigures figures;
  std::vector<bool> account_seen;
  for (std::size_t position : positions) {
    figures.co2e_monthly_kg += p.co2e[position];
    figures.savings += p.cost[position];
    const std::uint32_t account = p.account[position];
    if (account >= account_seen.size()) account_seen.resize(account + 1, false);
    if (!account_seen[account]) {
      account_seen[account] = true;
      ++figures.accounts;
    }
    if (p.action[position] == kDelete)
      ++figures.deletes;
    else if (p.action[position] == kRightsize)
      ++figures.rightsizes;
    switch (p.priority[position]) {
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
  for (std::size_t i = 0; i < removed_.size(); ++i) {
    if (!removed_[i] && keys.contains(prepared_->keys[i])) {
      removed_[i] = true;
      --live_;
    }
  }
  refigure();
}

}  // namespace veydrin::store_commands
