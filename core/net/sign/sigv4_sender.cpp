#include "core/net/sign/sigv4_sender.h"

namespace veydrin::net::sign {

Response SigV4Target::send(std::string method, const std::string& path_and_query, Headers headers,
                           std::string body) const {
  Request request;
  request.method = std::move(method);
  request.url = endpoint + path_and_query;
  request.headers = std::move(headers);
  request.body = std::move(body);
  request.route = route;
  request.limits = limits;
  sign_sigv4(request, credentials, scope, clock ? clock() : std::chrono::system_clock::now(), signing_keys.get());
  return http.send(request);
}

}  // namespace veydrin::net::sign
