#include "core/providers/object_storage/bucket_family.h"

#include <pugixml.hpp>

#include "core/net/error.h"
#include "core/net/timestamp.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::object_storage {

std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {

// Sets `slot` from a single-valued element; false when it was set already.
bool take_once(std::optional<std::string>& slot, const pugi::xml_node& node) {
  if (slot) return false;
  slot = node.text().get();
  return true;
}

std::optional<ListedBucket> decode_bucket(const pugi::xml_node& element) {
  std::optional<std::string> name, location;
  for (auto child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    auto n = local_name(child);
    if (n == "Name" && !take_once(name, child)) return std::nullopt;
    if (n == "Location" && !take_once(location, child)) return std::nullopt;
  }
  if (!name) return std::nullopt;
  return ListedBucket{std::move(*name), std::move(location)};
}

// The Bucket elements of a Buckets element; they must stand together.
std::optional<std::optional<std::vector<ListedBucket>>> decode_buckets(const pugi::xml_node& element) {
  std::optional<std::vector<ListedBucket>> list;
  bool run_ended = false;
  for (auto child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    if (local_name(child) != "Bucket") {
      if (list) run_ended = true;
      continue;
    }
    if (run_ended) return std::nullopt;
    auto bucket = decode_bucket(child);
    if (!bucket) return std::nullopt;
    if (!list) list.emplace();
    list->push_back(std::move(*bucket));
  }
  return list;
}

std::optional<std::string> decode_owner(const pugi::xml_node& element) {
  std::optional<std::string> id;
  for (auto child : element.children())
    if (child.type() == pugi::node_element && local_name(child) == "ID" && !take_once(id, child)) return std::nullopt;
  return id;
}

// A readable key count: optional "+", ASCII digits, within 64 bits, white space around allowed.
std::optional<std::uint64_t> key_count(std::string_view body) {
  constexpr std::string_view open = "<KeyCount>", close = "</KeyCount>";
  auto start = body.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  start += open.size();
  auto end = body.find(close, start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view digits = text::trim(body.substr(start, end - start));
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return text::parse_uint64(digits);
}

bool is_2xx(std::uint16_t status) { return status >= 200 && status < 300; }

bool is_name_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool is_edge_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::optional<BucketListing> decode_bucket_listing(std::string_view body, ListingShape shape) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8)) return std::nullopt;
  pugi::xml_node root = doc.document_element();
  if (!root) return std::nullopt;
  BucketListing listing;
  bool saw_buckets = false;
  for (auto child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    auto n = local_name(child);
    if (n == "Buckets") {
      if (saw_buckets) return std::nullopt;
      saw_buckets = true;
      auto buckets = decode_buckets(child);
      if (!buckets) return std::nullopt;
      listing.buckets = std::move(*buckets);
    } else if (n == "Owner" && shape == ListingShape::with_owner) {
      if (listing.owner_id) return std::nullopt;
      listing.owner_id = decode_owner(child);
      if (!listing.owner_id) return std::nullopt;
    }
  }
  return listing;
}

Emptiness listing_emptiness(std::string_view body) {
  if (auto count = key_count(body)) return *count == 0 ? Emptiness::empty : Emptiness::not_empty;
  if (body.find("<Contents>") != std::string_view::npos) return Emptiness::not_empty;
  if (body.find("<ListBucketResult") != std::string_view::npos) return Emptiness::empty;
  return Emptiness::undecided;
}

bool names_missing_bucket(const StorageAnswer& answer) {
  return answer.status == 404 && answer.body.find("NoSuchBucket") != std::string::npos;
}

bool lifecycle_missing(std::uint16_t status, std::string_view body) {
  if (status == 404) return body.find("NoSuchBucket") == std::string_view::npos;
  // The two phrases are ASCII, and no other character lower-cases into an ASCII letter of
  // theirs, so lowering ASCII letters finds exactly what full Unicode lowering would.
  std::string lowered = text::to_lower_ascii(body);
  return lowered.find("nosuchlifecycleconfiguration") != std::string::npos ||
         lowered.find("no such lifecycle") != std::string::npos;
}

Lifecycle lifecycle_of(const std::optional<StorageAnswer>& answer) {
  if (!answer) return Lifecycle::undecided;
  if (lifecycle_missing(answer->status, answer->body)) return Lifecycle::missing;
  return is_2xx(answer->status) ? Lifecycle::present : Lifecycle::undecided;
}

BucketFacts learn_bucket_facts(std::span<const std::string> hosts,
                               const std::function<EmptinessVerdict(const std::string& host)>& emptiness_at,
                               const std::function<Lifecycle(const std::string& host)>& lifecycle_at) {
  BucketFacts facts;
  for (const auto& host : hosts) {
    if (facts.emptiness == Emptiness::undecided) {
      facts.undecided_because = emptiness_at(host);
      facts.emptiness = facts.undecided_because.emptiness;
      facts.targets = facts.undecided_because.targets;
    }
    if (facts.emptiness == Emptiness::empty) break;
    if (facts.lifecycle == Lifecycle::undecided) facts.lifecycle = lifecycle_at(host);
    if (facts.emptiness != Emptiness::undecided && facts.lifecycle != Lifecycle::undecided) break;
  }
  return facts;
}

std::optional<WastedResource> bucket_finding(const StorageMember& member, const std::string& bucket,
                                             const std::string& region, const BucketFacts& facts) {
  if (facts.emptiness == Emptiness::empty)
    return WastedResource{bucket,
                          std::string(member.provider),
                          region,
                          std::string(member.resource_type),
                          std::string(member.empty_details),
                          kEmptyBucketCost,
                          "DELETE"};
  if (facts.lifecycle == Lifecycle::missing)
    return WastedResource{bucket,
                          std::string(member.provider),
                          region,
                          std::string(member.resource_type),
                          std::string(kLifecycleDetails),
                          kMissingLifecycleCost,
                          "ARCHIVE"};
  return std::nullopt;
}

void add_undecided(std::vector<Unjudged>& unjudged, const std::string& bucket, const BucketFacts& facts) {
  if (facts.emptiness == Emptiness::undecided)
    add_unjudged(unjudged, bucket, facts.undecided_because.listing, facts.undecided_because.reason);
  if (facts.emptiness == Emptiness::empty || facts.lifecycle != Lifecycle::undecided) return;
  if (!unjudged.empty() && unjudged.back().request.starts_with(bucket + " ")) return;
  unjudged.push_back({1, "no readable answer", bucket + " lifecycle"});
}

std::int64_t look_back_start(std::int64_t now, std::int64_t days) {
  auto start = net::seconds_before(now, days);
  if (!start)
    throw net::Error(net::ErrorKind::construction,
                     "a look-back window of " + std::to_string(days) + " days is out of range");
  return *start;
}

BucketAge bucket_age(const std::optional<std::string>& creation_date, std::int64_t created_before) {
  const auto created = creation_date ? net::parse_rfc3339(text::trim(*creation_date)) : std::nullopt;
  if (!created) return BucketAge::unknown;
  return *created <= created_before ? BucketAge::settled : BucketAge::recent;
}

void add_unknown_age(std::vector<Unjudged>& unjudged, const std::string& bucket) {
  add_unjudged(unjudged, bucket, "CreationDate", "no readable time it was created");
}

std::string bucket_region(const std::optional<std::string>& location, const std::string& scanner_region) {
  return location && !text::is_blank(*location) ? *location : scanner_region;
}

bool is_host_safe_bucket_name(std::string_view name) {
  if (name.empty() || name.size() > 63 || !is_edge_byte(name.front()) || !is_edge_byte(name.back())) return false;
  for (char c : name)
    if (!is_name_byte(c)) return false;
  return name.find("..") == std::string_view::npos;
}

}  // namespace veydrin::object_storage
