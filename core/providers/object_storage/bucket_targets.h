#pragma once
// The buckets of one account that another bucket of it names as a replication destination or a
// logging target (NamedTargets): such a bucket receives what the other sends, so it is in use
// however empty it is. Only the naming bucket says so, so the question is the account's: every
// bucket's configurations are noted while the buckets are judged, then the empty-bucket findings
// are weighed against all of them at once. While some bucket's configurations could not be read,
// any other empty bucket might be its target: that finding gives way to a record.
//
// A check that judges its buckets one by one notes each bucket's facts and weighs its result
// last:
//   object_storage::AccountTargets targets;
//   for (...) { ...; targets.note(bucket.name, facts); }
//   targets.weigh(out);
#include <map>
#include <string>
#include <vector>

#include "core/model/check_result.h"
#include "core/providers/object_storage/bucket_family.h"

namespace veydrin::object_storage {

class AccountTargets {
 public:
  // What `bucket` names, or why that could not be read.
  void note(const std::string& bucket, const NamedTargets& targets);
  void note(const std::string& bucket, const BucketFacts& facts) { note(bucket, facts.targets); }

  // Whether another noted bucket names `bucket`.
  bool named(const std::string& bucket) const;

  // Takes from `out` each DELETE finding of a bucket that another noted bucket names (in use: no
  // finding), and each whose bucket another bucket might name because that one's configurations
  // could not be read: that bucket is unjudged ("{bucket} targets: {other} {request}: {reason}").
  void weigh(CheckResult& out) const;

 private:
  std::map<std::string, std::string> named_by_;  // named bucket -> the first bucket naming it
  struct Unread {
    std::string bucket, listing, reason;
  };
  std::vector<Unread> unread_;
};

}  // namespace veydrin::object_storage
