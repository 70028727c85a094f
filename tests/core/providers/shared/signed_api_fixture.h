#pragma once
// What the signed-cloud scanner tests share: one TLS fake that the scanner's connect-to map
// reaches for every host name, behind the independent signature verifier of the cloud, with
// answers scripted by route (the action, or the host and path with its unsigned query).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/net/http_client.h"
#include "core/net/sign/signing_seams.h"
#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/printers.h"
#include "tests/support/signed_cloud_verifiers.h"

namespace veydrin::testing {

// 2024-01-02T03:04:05Z
inline constexpr std::int64_t kFixedNow = 1'704'164'645;

// The action of an API request; otherwise host, path and the query without q-sign pairs.
inline std::string route_of(const FakeRequest& request) {
  std::string action = request_action(request);
  if (action != request.target) return action;
  std::string kept;
  for (std::size_t start = 0; start < request.query.size();) {
    auto end = std::min(request.query.find('&', start), request.query.size());
    auto pair = request.query.substr(start, end - start);
    if (!pair.starts_with("q-")) kept += (kept.empty() ? "" : "&") + pair;
    start = end + 1;
  }
  return request_host(request) + " " + request.path + (kept.empty() ? "" : "?" + kept);
}

class SignedCloud {
 public:
  using Routes = std::map<std::string, std::function<FakeResponse(const FakeRequest&)>>;

  // `other_regions`: further regions whose hosts the test's buckets name.
  SignedCloud(FakeCloud cloud, std::string_view region, const std::vector<std::string>& other_regions = {})
      : server_({.tls = true, .dns_names = dns_names(cloud, region, other_regions)}) {
    serve_signed_cloud(server_, cloud, keys_, [this](const FakeRequest& r) {
      auto it = routes_.find(route_of(r));
      return it == routes_.end() ? FakeResponse::text(404, "") : it->second(r);
    });
  }

  void on(const std::string& route, FakeResponse answer) {
    routes_[route] = [answer](const FakeRequest&) { return answer; };
  }
  void on(const std::string& route, std::function<FakeResponse(const FakeRequest&)> answer) {
    routes_[route] = std::move(answer);
  }
  void json(const std::string& route, std::string body, int status = 200) {
    on(route, json_answer(std::move(body), status));
  }
  void xml(const std::string& route, std::string body, int status = 200) {
    on(route, FakeResponse::text(status, std::move(body), "application/xml"));
  }

  const CloudKeys& keys() const { return keys_; }
  FakeHttpServer& server() { return server_; }
  const FakeHttpServer& server() const { return server_; }
  std::vector<std::string> routes() const {
    std::vector<std::string> out;
    for (const auto& r : server_.requests()) out.push_back(route_of(r));
    return out;
  }

  // Every host to the fake, over TLS with the fake's CA.
  net::ClientOptions client() const {
    return {.extra_ca_file = server_.ca_file().string(), .connect_to = {server_.connect_every_host()}};
  }
  static net::sign::SigningSeams fixed_seams() {
    return {.clock = [] { return kFixedNow; }, .nonce = [] { return std::string("nonce-1"); }};
  }

 private:
  static std::vector<std::string> dns_names(FakeCloud cloud, std::string_view region,
                                            const std::vector<std::string>& other_regions) {
    auto names = signed_cloud_dns_names(cloud, region);
    for (const auto& other : other_regions)
      for (auto& name : signed_cloud_dns_names(cloud, other)) names.push_back(std::move(name));
    return names;
  }

  CloudKeys keys_;
  FakeHttpServer server_;
  Routes routes_;
};

inline std::vector<std::string> ids_of(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id);
  return out;
}

}  // namespace veydrin::testing
