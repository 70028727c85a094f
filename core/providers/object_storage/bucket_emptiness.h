#pragma once
// Whether a bucket holds nothing, judged one way for every store that speaks S3 (and for BOS,
// which answers the same three listings in JSON). A versioned bucket may hold only noncurrent
// versions or delete markers, which the object listing leaves out, and parts of an upload in
// progress hold data too: a bucket is empty only when the object listing, the version listing
// and the upload listing each list nothing. A bucket configured as a static website (often only
// to redirect a domain) serves that domain however empty it is, and deleting it frees its name,
// so it is not empty either. An answer that is refused, unanswered or unreadable leaves the
// bucket undecided, with the reason.
//
// A store joins by answering `ask` for each listing with its own request (its host, its
// signature, the query below); the order of the questions and the decision live only here.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/providers/object_storage/bucket_family.h"

namespace veydrin::object_storage {

// The three listings and the website configuration that decide emptiness, asked in this order,
// then the two configurations that name other buckets (bucket_targets.h).
enum class ListingKind { objects, versions, uploads, website, replication, logging };

// How a store writes its listings: S3's XML, or BOS's JSON twin.
enum class ListingDialect { s3_xml, bos_json };

using ListingParams = std::vector<std::pair<std::string, std::string>>;

// The query of one listing asking for a single entry, in the order it is sent; a sub-resource
// ("versions", "uploads", "website") comes first with an empty value. S3: "max-keys=1" (with
// "list-type=2" before it when `objects_v2`), "versions&max-keys=1", "uploads&max-uploads=1",
// "website", "replication", "logging"; BOS: "maxKeys=1", "versions&maxKeys=1", "uploads&maxUploads=1",
// "website", "replication&list" (every rule; "replication" alone asks for one by its id), "logging".
ListingParams listing_params(ListingDialect dialect, ListingKind listing, bool objects_v2 = false);
// The same as query text: names and values joined by "=" and "&", a sub-resource left bare.
std::string listing_query(ListingDialect dialect, ListingKind listing, bool objects_v2 = false);
// "objects", "versions", "uploads", "website", "replication", "logging": how unjudged records name
// the request.
std::string_view listing_name(ListingKind listing);
// The sub-resource a signature names: "", "versions", "uploads", "website", "replication", "logging".
std::string_view listing_subresource(ListingKind listing);

// Sends one listing's request; throws std::exception when no answer came.
using AskListing = std::function<StorageAnswer(ListingKind listing)>;

// Asks the objects, then the versions, then the uploads, then the website configuration, stopping
// at the first that shows something (not empty) or cannot be read (undecided). The website shows
// nothing when the store answers that the bucket has none (a 404 that does not name NoSuchBucket)
// or that it offers no websites at all (501, NotImplemented). Then, whatever that showed, reads
// the buckets this one names (read_named_targets) into the verdict's `targets`.
EmptinessVerdict judge_bucket_emptiness(ListingDialect dialect, const AskListing& ask);

// Asks the replication configuration, then the logging configuration: the destination bucket of
// every replication rule (whatever its status: a paused rule still points there) and the logging
// target. A configuration shows none when the store answers that the bucket has none (a 404 that
// does not name NoSuchBucket), that it does not offer the call (501, NotImplemented), or when it
// ignores the sub-resource and answers the object listing; any other answer leaves them unread.
NamedTargets read_named_targets(ListingDialect dialect, const AskListing& ask);

// Adds "{bucket} {listing}: {reason}" when the verdict is undecided.
void add_undecided_emptiness(std::vector<Unjudged>& unjudged, const std::string& bucket,
                             const EmptinessVerdict& verdict);

}  // namespace veydrin::object_storage
