#include "core/providers/object_storage/bucket_emptiness.h"

#include <exception>
#include <optional>
#include <pugixml.hpp>

#include "core/json/value.h"

namespace veydrin::object_storage {
namespace {

enum class Shows { something, nothing, unreadable };

struct Read {
  Shows shows;
  std::string why;  // when unreadable
};

// The store's own error code, when the body of its answer names one.
std::string error_code(ListingDialect dialect, const StorageAnswer& answer) {
  std::string code;
  if (dialect == ListingDialect::s3_xml) {
    pugi::xml_document doc;
    if (doc.load_buffer(answer.body.data(), answer.body.size()))
      for (auto node : doc.document_element().children())
        if (local_name(node) == "Code") code = node.text().get();
  } else {
    try {
      auto body = json::parse(answer.body);
      if (auto it = body.is_object() ? body.find("code") : body.end(); it != body.end() && it->is_string())
        code = it->get<std::string>();
    } catch (const std::exception&) {
      // no code to name
    }
  }
  return code;
}

// "HTTP 403 AccessDenied": the status and the store's own error code, when its body names one.
std::string refusal_text(ListingDialect dialect, const StorageAnswer& answer) {
  std::string text = "HTTP " + std::to_string(answer.status);
  std::string code = error_code(dialect, answer);
  return code.empty() ? text : text + " " + code;
}

// A website configuration is something; a 404 that is not about the bucket (S3's
// NoSuchWebsiteConfiguration) or a store that offers no websites (501, NotImplemented) is nothing.
Read read_website(ListingDialect dialect, const StorageAnswer& answer) {
  if (answer.status >= 200 && answer.status < 300) return {Shows::something, {}};
  const std::string code = error_code(dialect, answer);
  if ((answer.status == 404 && code != "NoSuchBucket") || answer.status == 501 || code == "NotImplemented")
    return {Shows::nothing, {}};
  return {Shows::unreadable, refusal_text(dialect, answer)};
}

// An S3 listing whose root is `root`: something when any child is one of `entries`.
Read read_s3_listing(std::string_view body, std::string_view root_name,
                     std::initializer_list<std::string_view> entries) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size()) || local_name(doc.document_element()) != root_name)
    return {Shows::unreadable, "the answer is no " + std::string(root_name)};
  for (auto child : doc.document_element().children())
    for (auto entry : entries)
      if (child.type() == pugi::node_element && local_name(child) == entry) return {Shows::something, {}};
  return {Shows::nothing, {}};
}

// A BOS listing: the array `member` of the JSON object, non-empty or empty.
Read read_bos_listing(std::string_view body, const char* member) {
  json::Value value;
  try {
    value = json::parse(body);
  } catch (const std::exception&) {
    return {Shows::unreadable, "the answer is not JSON"};
  }
  auto it = value.is_object() ? value.find(member) : value.end();
  if (it == value.end() || !it->is_array()) return {Shows::unreadable, "the answer names no " + std::string(member)};
  return {it->empty() ? Shows::nothing : Shows::something, {}};
}

// A bucket named in a configuration: an ARN ("arn:aws:s3:::logs", COS's "qcs::cos:ap-guangzhou::logs-125")
// ends in the name, and no bucket name holds a ":".
std::string bare_bucket_name(std::string_view named) {
  auto colon = named.rfind(':');
  return std::string(colon == std::string_view::npos ? named : named.substr(colon + 1));
}

void add_named(std::vector<std::string>& buckets, std::string_view named) {
  if (std::string name = bare_bucket_name(named); !name.empty()) buckets.push_back(std::move(name));
}

// The child elements of `parent` named `name`, whatever their namespace prefix.
template <class Each>
void each_child(const pugi::xml_node& parent, std::string_view name, Each each) {
  for (auto child : parent.children())
    if (child.type() == pugi::node_element && local_name(child) == name) each(child);
}

// The buckets an S3 ReplicationConfiguration (Rule/Destination/Bucket) or BucketLoggingStatus
// (LoggingEnabled/TargetBucket) names. A store that ignores the sub-resource answers the object
// listing: it names none.
std::optional<std::vector<std::string>> s3_named(ListingKind listing, std::string_view body) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size())) return std::nullopt;
  auto root = doc.document_element();
  std::vector<std::string> named;
  if (local_name(root) == "ListBucketResult") return named;
  if (listing == ListingKind::replication) {
    if (local_name(root) != "ReplicationConfiguration") return std::nullopt;
    each_child(root, "Rule", [&](const pugi::xml_node& rule) {
      each_child(rule, "Destination", [&](const pugi::xml_node& destination) {
        each_child(destination, "Bucket", [&](const pugi::xml_node& bucket) { add_named(named, bucket.text().get()); });
      });
    });
  } else {
    if (local_name(root) != "BucketLoggingStatus") return std::nullopt;
    each_child(root, "LoggingEnabled", [&](const pugi::xml_node& enabled) {
      each_child(enabled, "TargetBucket", [&](const pugi::xml_node& bucket) { add_named(named, bucket.text().get()); });
    });
  }
  return named;
}

// BOS: {"rules": [{"destination": {"bucket": ...}}]} and {"status": "enabled", "targetBucket": ...}.
std::optional<std::vector<std::string>> bos_named(ListingKind listing, std::string_view body) {
  json::Value value;
  try {
    value = json::parse(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  std::vector<std::string> named;
  auto text_member = [](const json::Value& object, const char* name) -> const json::Value* {
    auto it = object.is_object() ? object.find(name) : object.end();
    return it != object.end() && it->is_string() ? &*it : nullptr;
  };
  if (listing == ListingKind::replication) {
    auto rules = value.find("rules");
    if (rules == value.end() || !rules->is_array()) return std::nullopt;
    for (const auto& rule : *rules) {
      auto destination = rule.is_object() ? rule.find("destination") : rule.end();
      if (destination == rule.end()) continue;
      if (const auto* bucket = text_member(*destination, "bucket")) add_named(named, bucket->get<std::string>());
    }
  } else if (const auto* bucket = text_member(value, "targetBucket")) {
    const auto* status = text_member(value, "status");
    if (!status || status->get<std::string>() != "disabled") add_named(named, bucket->get<std::string>());
  }
  return named;
}

Read read_listing(ListingDialect dialect, ListingKind listing, const StorageAnswer& answer) {
  if (listing == ListingKind::website) return read_website(dialect, answer);
  if (answer.status < 200 || answer.status >= 300) return {Shows::unreadable, refusal_text(dialect, answer)};
  if (dialect == ListingDialect::bos_json)
    return read_bos_listing(answer.body, listing == ListingKind::uploads ? "uploads" : "contents");
  switch (listing) {
    case ListingKind::objects:
      switch (listing_emptiness(answer.body)) {
        case Emptiness::empty:
          return {Shows::nothing, {}};
        case Emptiness::not_empty:
          return {Shows::something, {}};
        case Emptiness::undecided:
          break;
      }
      return {Shows::unreadable, "the answer is no object listing"};
    case ListingKind::versions:
      return read_s3_listing(answer.body, "ListVersionsResult", {"Version", "DeleteMarker"});
    case ListingKind::uploads:
      return read_s3_listing(answer.body, "ListMultipartUploadsResult", {"Upload"});
    case ListingKind::website:
    case ListingKind::replication:
    case ListingKind::logging:
      break;
  }
  return {Shows::unreadable, "unknown listing"};
}

}  // namespace

ListingParams listing_params(ListingDialect dialect, ListingKind listing, bool objects_v2) {
  const bool bos = dialect == ListingDialect::bos_json;
  switch (listing) {
    case ListingKind::objects:
      if (bos) return {{"maxKeys", "1"}};
      if (objects_v2) return {{"list-type", "2"}, {"max-keys", "1"}};
      return {{"max-keys", "1"}};
    case ListingKind::versions:
      return {{"versions", ""}, {bos ? "maxKeys" : "max-keys", "1"}};
    case ListingKind::uploads:
      return {{"uploads", ""}, {bos ? "maxUploads" : "max-uploads", "1"}};
    case ListingKind::website:
      return {{"website", ""}};
    case ListingKind::replication:
      if (bos) return {{"replication", ""}, {"list", ""}};
      return {{"replication", ""}};
    case ListingKind::logging:
      return {{"logging", ""}};
  }
  return {};
}

std::string listing_query(ListingDialect dialect, ListingKind listing, bool objects_v2) {
  std::string query;
  for (const auto& [name, value] : listing_params(dialect, listing, objects_v2)) {
    if (!query.empty()) query += '&';
    query += name;
    if (!value.empty()) query += "=" + value;
  }
  return query;
}

std::string_view listing_name(ListingKind listing) {
  switch (listing) {
    case ListingKind::objects:
      return "objects";
    case ListingKind::versions:
      return "versions";
    case ListingKind::uploads:
      return "uploads";
    case ListingKind::website:
      return "website";
    case ListingKind::replication:
      return "replication";
    case ListingKind::logging:
      return "logging";
  }
  return "listing";
}

std::string_view listing_subresource(ListingKind listing) {
  return listing == ListingKind::objects ? std::string_view() : listing_name(listing);
}

EmptinessVerdict judge_bucket_emptiness(ListingDialect dialect, const AskListing& ask) {
  for (auto listing : {ListingKind::objects, ListingKind::versions, ListingKind::uploads, ListingKind::website}) {
    Read read;
    try {
      read = read_listing(dialect, listing, ask(listing));
    } catch (const std::exception& e) {
      read = {Shows::unreadable, e.what()};
    }
    if (read.shows == Shows::something) return {Emptiness::not_empty, {}, {}, read_named_targets(dialect, ask)};
    if (read.shows == Shows::unreadable)
      return {Emptiness::undecided, std::string(listing_name(listing)), std::move(read.why),
              read_named_targets(dialect, ask)};
  }
  return {Emptiness::empty, {}, {}, read_named_targets(dialect, ask)};
}

NamedTargets read_named_targets(ListingDialect dialect, const AskListing& ask) {
  NamedTargets targets;
  for (auto listing : {ListingKind::replication, ListingKind::logging}) {
    std::optional<std::vector<std::string>> named;
    std::string why;
    try {
      const StorageAnswer answer = ask(listing);
      const std::string code = error_code(dialect, answer);
      if (answer.status >= 200 && answer.status < 300) {
        named = dialect == ListingDialect::s3_xml ? s3_named(listing, answer.body) : bos_named(listing, answer.body);
        if (!named) why = "the answer is no " + std::string(listing_name(listing)) + " configuration";
      } else if ((answer.status == 404 && code != "NoSuchBucket") || answer.status == 501 || code == "NotImplemented") {
        named.emplace();
      } else {
        why = refusal_text(dialect, answer);
      }
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (!named) return {{}, std::string(listing_name(listing)), std::move(why)};
    targets.buckets.insert(targets.buckets.end(), named->begin(), named->end());
  }
  return targets;
}

void add_undecided_emptiness(std::vector<Unjudged>& unjudged, const std::string& bucket,
                             const EmptinessVerdict& verdict) {
  if (verdict.emptiness == Emptiness::undecided) add_unjudged(unjudged, bucket, verdict.listing, verdict.reason);
}

}  // namespace veydrin::object_storage
