#pragma once
// The empty-bucket proof fixture of a store that answers S3's XML listings (bucket_listings.h):
// one bucket per member that shows use, beside the truly empty one, and a "source" bucket that
// holds objects and names the replica (replication destination) and the log target. Each
// bucket's answers go to `answer(route, body, status)` under `route_of(bucket)` + query.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/providers/shared/bucket_listings.h"
#include "tests/support/printers.h"

namespace veydrin::testing {

struct BucketProofFixture {
  std::vector<std::string> buckets;  // every bucket, the source last: for the store's listing
  std::vector<std::string> fed;      // the buckets the proof judges
};

// `suffix` ends every bucket name; `replica_prefix` stands before the replica's name in the
// source's replication rule (e.g. "arn:aws:s3:::"); `objects_query` is the store's one-object
// listing ("list-type=2&max-keys=1" where it lists objects by ListObjectsV2).
inline BucketProofFixture script_bucket_proof(
    const std::string& suffix, const std::string& replica_prefix,
    const std::function<std::string(const std::string& bucket)>& route_of,
    const std::function<void(const std::string& route, const std::string& body, int status)>& answer,
    const std::string& objects_query = "max-keys=1") {
  BucketProofFixture out;
  for (const std::string name :
       {"empty", "object", "counted", "version", "marker", "upload", "website", "replica", "logs", "source"}) {
    const std::string bucket = name + suffix;
    out.buckets.push_back(bucket);
    if (name != "source") out.fed.push_back(bucket);
    const std::string route = route_of(bucket) + "?";
    const bool holds = name == "object" || name == "source";
    answer(route + objects_query,
           holds               ? kOneObject
           : name == "counted" ? "<ListBucketResult><KeyCount>3</KeyCount></ListBucketResult>"
                               : kNoObjects,
           200);
    answer(route + "versions&max-keys=1",
           name == "version"  ? kOneNoncurrentVersion
           : name == "marker" ? kOneDeleteMarker
                              : kNoVersions,
           200);
    answer(route + "uploads&max-uploads=1", name == "upload" ? kOneUpload : kNoUploads, 200);
    if (name == "website")
      answer(route + "website",
             "<WebsiteConfiguration><RedirectAllRequestsTo><HostName>www.example.com</HostName>"
             "</RedirectAllRequestsTo></WebsiteConfiguration>",
             200);
    else
      answer(route + "website", kNoWebsite, 404);
    answer(route + "lifecycle", "<LifecycleConfiguration/>", 200);
    if (name == "source") {
      answer(route + "replication",
             "<ReplicationConfiguration><Role>r</Role><Rule><ID>r</ID><Status>Enabled</Status><Prefix></Prefix>"
             "<Destination><Bucket>" +
                 replica_prefix + "replica" + suffix + "</Bucket></Destination></Rule></ReplicationConfiguration>",
             200);
      answer(route + "logging",
             "<BucketLoggingStatus><LoggingEnabled><TargetBucket>logs" + suffix +
                 "</TargetBucket><TargetPrefix>p/</TargetPrefix></LoggingEnabled></BucketLoggingStatus>",
             200);
    }
  }
  return out;
}

// Those answers kept by bucket and query, for a fake that routes by bucket.
using AnswersByQuery = std::map<std::string, std::map<std::string, std::pair<std::string, int>>>;
inline BucketProofFixture script_bucket_proof_by_query(AnswersByQuery& answers,
                                                       const std::string& objects_query = "max-keys=1") {
  return script_bucket_proof(
      "", "", [](const std::string& bucket) { return bucket + " /"; },
      [&](const std::string& route, const std::string& body, int status) {
        const auto split = route.find(" /?");
        answers[route.substr(0, split)][route.substr(split + 3)] = {body, status};
      },
      objects_query);
}

// The store's bucket listing of those buckets: `open` is the root element's opening with what stands
// before <Buckets>, `members` what each <Bucket> holds after its <Name>.
inline std::string bucket_listing_xml(const std::string& open, const std::vector<std::string>& buckets,
                                      const std::string& members) {
  std::string listing = open + "<Buckets>";
  for (const auto& bucket : buckets) listing += "<Bucket><Name>" + bucket + "</Name>" + members + "</Bucket>";
  return listing + "</Buckets></ListAllMyBucketsResult>";
}

}  // namespace veydrin::testing
