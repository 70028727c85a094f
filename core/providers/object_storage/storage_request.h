#pragma once
// One request to an object store whose answer is judged by the bucket family: any status is an
// answer; a request that got none (transport, TLS, time limit) is nullopt, which leaves the
// bucket's facts undecided rather than failing the whole check.
#include <optional>

#include "core/net/http_client.h"
#include "core/providers/object_storage/bucket_family.h"

namespace veydrin::object_storage {

std::optional<StorageAnswer> send_storage_request(const net::HttpClient& client, const net::Request& request);
// The same, throwing the transport's net::Error when no answer came (what the emptiness judge
// records).
StorageAnswer storage_answer(const net::HttpClient& client, const net::Request& request);

}  // namespace veydrin::object_storage
