#include "core/providers/cloudflare/cloudflare_scanner.h"

#include <stdexcept>

#include "core/json/codec.h"
#include "core/net/error_answer.h"
#include "core/net/provider_answer.h"
#include "core/net/url.h"
#include "core/providers/cloudflare/cloudflare_check_table.h"
#include "core/providers/cloudflare/cloudflare_records.h"

namespace veydrin::cloudflare {
namespace {

constexpr std::string_view kProvider = "Cloudflare";
// Refusals read in the cloud's error shape.
const net::AnswerRules kAnswers{std::string(kProvider), net::RefusalText::error_shape};

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

// A 2xx answer that says it failed is a refusal like any other.
void check_success(const std::optional<bool>& success, std::string_view target, const net::Response& response) {
  if (success == false) throw net::service_error(kProvider, path_of(target), response.status, response.body);
}

}  // namespace

CloudflareScanner::CloudflareScanner(std::string token, std::string account_id, const net::ApiOptions& options)
    : account_id_(std::move(account_id)), api_("Cloudflare", std::string(kApiBaseUrl), std::move(token), options) {}

std::string CloudflareScanner::account_path() const {
  return "/client/v4/accounts/" + net::percent_encode(account_id_);
}

json::Value CloudflareScanner::fetch_json(std::string_view target) const {
  net::Response response = api_.send(target);
  json::Value value = net::read_json(kAnswers, path_of(target), response);
  if (value.is_object())
    if (auto it = value.find("success"); it != value.end() && it->is_boolean() && !it->get<bool>())
      throw net::service_error(kProvider, path_of(target), response.status, response.body);
  return value;
}

void CloudflareScanner::fetch_paginated(std::string_view target,
                                        const std::function<std::uint32_t(const std::string& body)>& read_page) const {
  const std::string too_many =
      "Cloudflare API " + std::string(path_of(target)) + " announces more than " + std::to_string(kMaxPages) + " pages";
  const net::PageBound bound{static_cast<int>(kMaxPages), [&] { throw std::runtime_error(too_many); }};
  net::for_each_numbered_page(bound, [&](std::int64_t page) {
    std::string page_target =
        net::with_query(target, "page=" + std::to_string(page) + "&per_page=" + std::to_string(kPageSize));
    net::Response response = api_.send(page_target);
    // A page that fails fails the listing: a partial list would hide what is in use.
    net::check_status(kAnswers, path_of(target), response);
    const std::uint32_t total = read_page(response.body);
    if (total <= page) return false;
    if (total > kMaxPages) bound.fail();  // an announced total past the bound fails before page 2
    return true;
  });
}

template <class Item>
std::vector<Item> CloudflareScanner::fetch_items(std::string_view target) const {
  std::vector<Item> items;
  fetch_paginated(target, [&](const std::string& body) {
    auto page = json::from_text<CfResponse<std::vector<Item>>>(body);
    check_success(page.success, target, net::Response{200, {}, body});
    if (page.result)
      items.insert(items.end(), std::make_move_iterator(page.result->begin()),
                   std::make_move_iterator(page.result->end()));
    return page.result_info && page.result_info->total_pages ? *page.result_info->total_pages : 1u;
  });
  return items;
}

CheckResult CloudflareScanner::scan_dns() const {
  // A zone whose records cannot be listed fails the check, as the connection test relies on.
  CheckResult out;
  for (const auto& zone : fetch_items<Zone>("/client/v4/zones")) {
    auto records = fetch_items<DnsRecord>("/client/v4/zones/" + net::percent_encode(zone.id) + "/dns_records");
    for (const auto& record : records) {
      // Every record names its type; an address record may leave its content out.
      auto type = given_or_unjudged(record.type.value_or(""), out.unjudged, record.id, "type");
      if (type != "A" && type != "AAAA") continue;
      if (record.proxied == true) continue;
      auto content = given_or_unjudged(record.content.value_or(""), out.unjudged, record.id, "content");
      if (!content || !is_private_or_local_ip(*content)) continue;
      // Nothing in a record shows whether anything resolves it: a private address may serve a
      // split-horizon or VPN name on purpose.
      out.found.push_back(
          {record.id, "Cloudflare", "Global", "DNS Record",
           "Exposed private/local IP (" + *content + ") - " + record.name.value_or("") + " (zone: " + zone.name + ")",
           0.0, "REVIEW"});
    }
  }
  return out;
}

CheckResult CloudflareScanner::scan_r2() const {
  // R2 pages by cursor: each answer names the next page's cursor until the last.
  const std::string target = account_path() + "/r2/buckets";
  std::vector<R2Bucket> buckets;
  const std::string too_many = "Cloudflare API " + target + " runs past " + std::to_string(kMaxPages) + " pages";
  net::for_each_token_page({static_cast<int>(kMaxPages), [&] { throw std::runtime_error(too_many); }},
                           [&](const std::string& cursor) {
                             std::string query = "per_page=" + std::to_string(kR2PageSize);
                             if (!cursor.empty()) query += "&cursor=" + net::percent_encode(cursor);
                             net::Response response = api_.send(net::with_query(target, query));
                             auto answer = net::read_answer<CfResponse<R2Buckets>>(kAnswers, target, response);
                             check_success(answer.success, target, response);
                             if (answer.result)
                               buckets.insert(buckets.end(), std::make_move_iterator(answer.result->buckets.begin()),
                                              std::make_move_iterator(answer.result->buckets.end()));
                             return answer.result_info ? answer.result_info->cursor.value_or("") : std::string();
                           });
  CheckResult out;
  const Instant now = clock();
  for (const auto& bucket : buckets) {
    // Its age is all the check judges: a bucket without a readable one is unknown, not young.
    if (!bucket.creation_date || !age_days(*bucket.creation_date, now)) {
      add_unjudged(out.unjudged, bucket.name, "creation_date", bucket.creation_date ? "not a timestamp" : "not given");
      continue;
    }
    if (!is_older_than(bucket.creation_date, 90, now)) continue;
    out.found.push_back({bucket.name, "Cloudflare", "Global", "R2 Bucket",
                         "Old R2 bucket without lifecycle usage signal (" +
                             std::to_string(*age_days(*bucket.creation_date, now)) + " days)",
                         1.0, "REVIEW"});
  }
  return out;
}

std::vector<WastedResource> CloudflareScanner::scan() const { return run_whole_scan(*this, kChecks); }

template std::vector<Zone> CloudflareScanner::fetch_items<Zone>(std::string_view) const;
template std::vector<Tunnel> CloudflareScanner::fetch_items<Tunnel>(std::string_view) const;
template std::vector<WorkerRoute> CloudflareScanner::fetch_items<WorkerRoute>(std::string_view) const;
template std::vector<WorkerScript> CloudflareScanner::fetch_items<WorkerScript>(std::string_view) const;
template std::vector<PageProject> CloudflareScanner::fetch_items<PageProject>(std::string_view) const;
template std::vector<WorkerDomain> CloudflareScanner::fetch_items<WorkerDomain>(std::string_view) const;
template std::vector<Workflow> CloudflareScanner::fetch_items<Workflow>(std::string_view) const;

}  // namespace veydrin::cloudflare
