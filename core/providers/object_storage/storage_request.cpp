#include "core/providers/object_storage/storage_request.h"

namespace veydrin::object_storage {

std::optional<StorageAnswer> send_storage_request(const net::HttpClient& client, const net::Request& request) {
  try {
    return storage_answer(client, request);
  } catch (const net::Error&) {
    return std::nullopt;
  }
}

StorageAnswer storage_answer(const net::HttpClient& client, const net::Request& request) {
  net::Response response = client.send(request);
  return StorageAnswer{static_cast<std::uint16_t>(response.status), std::move(response.body)};
}

}  // namespace veydrin::object_storage
