#pragma once
// What the template scanner tests share: a fake API on 127.0.0.1 that answers scripted replies
// per path and query below the member's base address, and scanners pointed at it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/net/timestamp.h"
#include "core/providers/rest_template/template_scanner.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/printers.h"

namespace veydrin::rest_template {

// The instant every test calls "now": 2026-01-31T00:00:00Z.
inline constexpr Instant kNow{1'769'817'600, 0};

inline std::string days_before_now(int days, int extra_seconds = 0) {
  return net::format_iso8601(kNow.seconds - std::int64_t{days} * 86'400 - extra_seconds);
}

// A fake API: replies by target (path and query, below the scanner's base path); 404 otherwise.
class FakeApi {
 public:
  explicit FakeApi(bool tls = false) : server_(testing::FakeHttpServer::Options{.tls = tls}) {
    server_.on("*", "*", [this](const testing::FakeRequest& r) {
      std::string target = r.target.substr(std::min(r.target.size(), prefix_.size()));
      auto it = replies_.find(target);
      if (it == replies_.end()) return testing::FakeResponse::text(404, "no such path");
      return it->second;
    });
  }

  // The member's scanner at this server, with the fixed clock.
  TemplateScanner scanner(std::string_view key, TemplateCredentials credentials, std::string login_url = "") {
    credentials.endpoint = server_.base_url();
    TemplateOptions options;
    options.login_url = std::move(login_url);
    options.api.limits.total = std::chrono::seconds(10);
    if (!server_.ca_file().empty()) options.api.extra_ca_file = server_.ca_file().string();
    options.now = [] { return kNow; };
    TemplateScanner s(template_member(key), std::move(credentials), std::move(options));
    prefix_ = s.base_url().substr(server_.base_url().size());
    return s;
  }

  void reply(const std::string& target, std::string body, int status = 200) {
    replies_[target] = testing::FakeResponse::text(status, std::move(body), "application/json");
  }
  void reply(const std::string& target, testing::FakeResponse response) { replies_[target] = std::move(response); }

  // Method and target of every request, below the base path.
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    for (const auto& r : server_.requests())
      out.push_back((r.method == "GET" ? "" : r.method + " ") +
                    r.target.substr(std::min(r.target.size(), prefix_.size())));
    return out;
  }
  std::vector<testing::FakeRequest> raw_requests() const { return server_.requests(); }
  testing::FakeHttpServer& server() { return server_; }

 private:
  testing::FakeHttpServer server_;
  std::string prefix_;
  std::map<std::string, testing::FakeResponse> replies_;
};

// The error text of a call that must fail; "" (and a test failure) when it succeeds.
template <class F>
std::string failure_of(F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "the call succeeded";
  return "";
}

// The credentials that satisfy a member.
inline TemplateCredentials good_credentials(std::string_view key) {
  if (key == "upcloud") return {.username = "user", .password = "pass"};
  if (key == "gcore") return {.token = "tok", .project_id = "1", .region_id = "76"};
  return {.token = "tok"};
}

inline const char* const kMembers[] = {"civo",    "gcore",   "upcloud",   "leaseweb",
                                       "contabo", "equinix", "openstack", "rackspace"};

}  // namespace veydrin::rest_template
