#pragma once
// The fake follows the OVHcloud API 1.0 cloud schema (cloud.json of eu.api.ovh.com as imported on
// 2024-07-23: /cloud/project/{serviceName}/instance, /volume, /volume/snapshot, /kube and its
// /node, /ip/failover with cloud.ip.FailoverIp, /snapshot; errors as {"message": ...}).
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "core/net/timestamp.h"
#include "core/providers/ovh/ovh_scanner.h"
#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"

namespace veydrin::ovh::fake {

inline constexpr std::int64_t kNow = 1'709'251'200;  // 2024-03-01T00:00:00Z, the checks' clock

inline OvhSettings at(const testing::FakeHttpServer& server) {
  OvhSettings settings;
  settings.europe_host = server.base_url();
  settings.limits.total = std::chrono::seconds(10);
  settings.clock = [] { return kNow; };
  return settings;
}

inline OvhScanner scanner_at(const testing::FakeHttpServer& server, std::string project = "",
                             std::string secret = "sec") {
  return OvhScanner("app", std::move(secret), "con", "", std::move(project), at(server));
}

// A signed OVH API whose paths (below "/1.0") answer scripted bodies; others 404.
inline void serve(testing::FakeHttpServer& server, std::map<std::string, std::string> bodies) {
  testing::serve_ovh_api(server, {}, [bodies = std::move(bodies)](const testing::FakeRequest& r) {
    auto it = bodies.find(r.target.substr(4));
    return it == bodies.end() ? testing::json_answer(R"({"message":"not found"})", 404)
                              : testing::json_answer(it->second);
  });
}

// An RFC 3339 instant this many seconds before the checks' clock.
inline std::string created(std::int64_t seconds_before_now) { return net::format_iso8601(kNow - seconds_before_now); }

}  // namespace veydrin::ovh::fake
