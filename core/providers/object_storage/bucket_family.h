#pragma once
// The bucket checks shared by the object stores of the signed-API clouds (COS, OBS, BOS, OOS,
// TOS): the account's bucket listing as records, the emptiness test on a one-object listing, the
// missing-lifecycle test on a lifecycle answer, the facts learnt about one bucket host by host,
// and the decision with its two findings. Each store supplies its own requests and signatures;
// what is judged, and how, lives only here.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"

namespace pugi {
class xml_node;
}

namespace veydrin::object_storage {

// One member of the family: what its findings carry.
struct StorageMember {
  std::string_view provider;       // "Tencent"
  std::string_view resource_type;  // "COS Bucket"
  std::string_view empty_details;  // the empty-bucket finding's text
};

inline constexpr StorageMember kCos{"Tencent", "COS Bucket", "Empty bucket (0 objects)."};
inline constexpr StorageMember kObs{"Huawei", "OBS Bucket", "Empty OBS bucket (0 objects)."};
inline constexpr StorageMember kBos{"Baidu", "BOS Bucket", "Empty bucket (0 objects)."};
inline constexpr StorageMember kOos{"Tianyi", "OOS Bucket", "Empty bucket (0 objects)."};
inline constexpr StorageMember kTos{"Volcengine", "TOS Bucket", "Empty bucket (0 objects)."};

inline constexpr std::string_view kLifecycleDetails = "No lifecycle policy configured. Suggest archiving cold data.";
inline constexpr double kEmptyBucketCost = 1.0;
inline constexpr double kMissingLifecycleCost = 5.0;

// ---- The bucket listing (the answer to GET / on a store's service host) ----

struct ListedBucket {
  std::string name;                     // as listed, untrimmed
  std::optional<std::string> location;  // the bucket's region, when listed
};

struct BucketListing {
  std::optional<std::string> owner_id;               // read, never used
  std::optional<std::vector<ListedBucket>> buckets;  // absent: the listing names no bucket list
};

enum class ListingShape {
  with_owner,     // COS and BOS: an Owner element must carry its ID
  without_owner,  // OBS: an Owner element is skipped like any unknown element
};

// Decodes a listing body. Elements match by local name (namespaces play no part), in any order;
// unknown elements, attributes and stray text are skipped. nullopt when the body is not XML,
// when a single-valued element repeats (Bucket elements must stand together) or when a required
// one is missing (a Bucket without Name, an Owner without ID).
std::optional<BucketListing> decode_bucket_listing(std::string_view body, ListingShape shape);

// The name of an element without its namespace prefix: stores prefix or not as they please.
std::string_view local_name(const pugi::xml_node& node);

// ---- The two tests on raw answer text ----

enum class Emptiness { empty, not_empty, undecided };
enum class Lifecycle { missing, present, undecided };

// The emptiness of a one-object listing body, by substring search: a readable <KeyCount>
// decides alone; else "<Contents>" means not empty; else a "<ListBucketResult" root means empty;
// anything else (an empty body, an HTML page, an error document) is undecided.
Emptiness listing_emptiness(std::string_view body);

// Whether a lifecycle answer says the bucket has no lifecycle configuration: a 404 (unless it
// names NoSuchBucket: the bucket is gone, not unmanaged), or any answer whose body names
// NoSuchLifecycleConfiguration or "no such lifecycle" in any letter case.
bool lifecycle_missing(std::uint16_t status, std::string_view body);

// ---- One bucket, host by host ----

// A store's answer: its status and body text. nullopt stands for a request that was not answered.
struct StorageAnswer {
  std::uint16_t status = 0;
  std::string body;
};

// A 404 that names NoSuchBucket: the bucket went away between listing and asking, so nothing is
// known of it (its lifecycle is not "missing").
bool names_missing_bucket(const StorageAnswer& answer);
// What a lifecycle answer shows: missing by the test; else present for a 2xx; else undecided.
Lifecycle lifecycle_of(const std::optional<StorageAnswer>& answer);

// The other buckets one bucket names: the destinations of its replication rules and the target
// of its access logs. Such a bucket receives what this one sends, however empty it is now, and
// only the bucket that names it says so (bucket_targets.h weighs them for the whole account).
struct NamedTargets {
  std::vector<std::string> buckets;  // bare names: an ARN ("arn:aws:s3:::logs") is cut to its last part
  // When they could not be read: the request ("replication", "logging") and why.
  std::string listing;
  std::string reason;
  bool read() const { return listing.empty(); }
};

// What a bucket's listings showed (bucket_emptiness.h judges them).
struct EmptinessVerdict {
  Emptiness emptiness = Emptiness::undecided;
  // When undecided: the listing that left it so ("objects", "versions", "uploads") and why
  // ("HTTP 403 AccessDenied", the transport error, "the answer is no ListVersionsResult").
  std::string listing;
  std::string reason;
  NamedTargets targets = {};  // asked whatever the emptiness: a full bucket may name an empty one
};

struct BucketFacts {
  Emptiness emptiness = Emptiness::undecided;
  Lifecycle lifecycle = Lifecycle::undecided;
  EmptinessVerdict undecided_because = {};  // the last host's verdict while emptiness is undecided
  NamedTargets targets = {};                // what the bucket names, as the last host asked told
};

// Asks the bucket's hosts in order until its facts are decided: at each host the emptiness while
// it is undecided, then, unless the bucket is known to be empty (which decides the finding), the
// lifecycle while it is undecided. A refused listing therefore still leads to the lifecycle.
BucketFacts learn_bucket_facts(std::span<const std::string> hosts,
                               const std::function<EmptinessVerdict(const std::string& host)>& emptiness_at,
                               const std::function<Lifecycle(const std::string& host)>& lifecycle_at);

// The finding the facts call for: an empty bucket is reported for deletion (and nothing else);
// otherwise a bucket whose lifecycle is known to be missing is reported for archiving; an
// undecided bucket yields nothing by itself.
std::optional<WastedResource> bucket_finding(const StorageMember& member, const std::string& bucket,
                                             const std::string& region, const BucketFacts& facts);

// Records what the facts leave unjudged: "{bucket} {listing}: {reason}" while its emptiness is
// undecided (so an empty-bucket finding is never ruled out silently), and "{bucket} lifecycle: no
// readable answer" while it is not known to be empty and its lifecycle is undecided (refused,
// unreadable, or the bucket is gone). A bucket already last in `unjudged` joins that entry.
void add_undecided(std::vector<Unjudged>& unjudged, const std::string& bucket, const BucketFacts& facts);

// ---- A bucket made within the look-back ----

// A bucket created within the look-back may still be being filled or set up: that is a passing
// state, judged by nobody (no finding, no record), though what it names is still read. One whose
// listing gives no readable creation time (RFC 3339) cannot be placed and is unjudged.
enum class BucketAge { settled, recent, unknown };
// The start of a look-back of `days` ending at `now` (Unix seconds); throws net::Error
// (construction) when it leaves the range of timestamps.
std::int64_t look_back_start(std::int64_t now, std::int64_t days);
// Settled when created at or before `created_before` (Unix seconds).
BucketAge bucket_age(const std::optional<std::string>& creation_date, std::int64_t created_before);
// Adds "{bucket} CreationDate: no readable time it was created".
void add_unknown_age(std::vector<Unjudged>& unjudged, const std::string& bucket);

// ---- Names that become host labels ----

// The bucket's region: its listed location when that is not blank (kept untrimmed), else the
// scanner's region.
std::string bucket_region(const std::optional<std::string>& location, const std::string& scanner_region);

// Whether a name from an answer may become the leading labels of a host name: 1 to 63 bytes of
// lower-case letters, digits, "-" and ".", starting and ending with a letter or digit, no "..".
// Anything else could steer a request to another host.
bool is_host_safe_bucket_name(std::string_view name);

}  // namespace veydrin::object_storage
