#pragma once
// The Cloudflare scanner: one API token, one account id and the version 4 API. Lists are read
// page by page (100 items a page, at most kMaxPages); an answer outside 200 to 299, or one whose
// `success` is false, fails the call: a refused token is a failed check, never an empty account.
// Checks throw on failure: a transport error (net::Error), the provider's refusal (net::Error)
// or a body that does not decode (json::Error).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"
#include "core/providers/cloudflare/cloudflare_time.h"

namespace veydrin::cloudflare {

struct WorkerScript;

inline constexpr std::string_view kApiBaseUrl = "https://api.cloudflare.com";
// A listing that announces more pages than this fails rather than run on.
inline constexpr std::uint32_t kMaxPages = 500;
// Page sizes within the documented limits: zones and tunnels take at most 50, R2 buckets 1,000.
inline constexpr std::uint32_t kPageSize = 50;
inline constexpr std::uint32_t kR2PageSize = 1000;

class CloudflareScanner {
 public:
  // Keeps both texts as given. Sends nothing.
  CloudflareScanner(std::string token, std::string account_id, const net::ApiOptions& options = {});

  // The clock of every age; tests pin it.
  std::function<Instant()> clock = system_now;

  // GET {base}{target}: the JSON of a 2xx answer whose `success` is not false.
  json::Value fetch_json(std::string_view target) const;
  // Every page of a list ("page=N&per_page=50" added), in order: `read_page` reads each body
  // (throwing for one that does not decode) and gives the page total it announces.
  void fetch_paginated(std::string_view target,
                       const std::function<std::uint32_t(const std::string& body)>& read_page) const;
  template <class Item>
  std::vector<Item> fetch_items(std::string_view target) const;

  // Unproxied A and AAAA records to private or local addresses, for review; a record without
  // its type, or an address record without its content, is unjudged.
  CheckResult scan_dns() const;
  // Buckets older than 90 days, for review; one without a readable creation_date is unjudged.
  CheckResult scan_r2() const;
  // A tunnel down or never run is judged by how long it has had no connection; one whose time
  // is not given is unjudged.
  CheckResult scan_tunnels() const;
  // A Worker serves through zone routes, its own routes, Custom Domains, its workers.dev
  // subdomain, cron schedules, queues and e-mail, other Workers' and Pages projects' service
  // bindings and tail consumers, and keeps Durable Object storage once a migration ran; any of these, or a change or
  // deployment within 30 days, shows it in use. A script whose subdomain, schedules or
  // deployments cannot be read is unjudged, unless what was read already shows it in use.
  CheckResult scan_workers() const;
  // A project always serves on its pages.dev subdomain and the API tells no traffic: a stale
  // project without custom domains is for review, never for deletion.
  CheckResult scan_pages() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  // Script name -> number of zone routes that run it.
  std::map<std::string, std::uint32_t> list_worker_route_usage() const;
  // The Workers that Custom Domains serve.
  std::set<std::string> list_worker_domain_services() const;
  // Whether the Worker is served on its workers.dev subdomain.
  bool get_worker_subdomain_enabled(std::string_view script_id) const;
  std::size_t get_worker_schedule_count(std::string_view script_id) const;
  // Whole days since the newest time in the deployments answer; nullopt when it holds none.
  std::optional<std::int64_t> get_worker_latest_deploy_days(std::string_view script_id) const;
  std::optional<std::int64_t> get_pages_latest_deploy_days(std::string_view project_name) const;

 private:
  std::string account_path() const;  // "/client/v4/accounts/{account id}"
  // Every Worker that a zone route, a Custom Domain, another Worker's binding, a Pages project's
  // service binding or a tail consumer names; throws when any of them cannot be read.
  std::set<std::string> list_named_workers(const std::vector<WorkerScript>& scripts) const;
  std::string account_id_;
  net::BearerApi api_;
};

}  // namespace veydrin::cloudflare
