// The request side of the Huawei Cloud scanner: SDK-HMAC-SHA256, the OBS signature and the
// signed calls.
#include <algorithm>

#include "core/net/crypto.h"
#include "core/net/url.h"
#include "core/providers/huawei/huawei_scanner.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/text/utf8.h"

namespace veydrin::huawei {
std::string sdk_canonical_request(std::string_view method, std::string_view path, std::string_view query,
                                  std::string_view host, std::string_view sdk_date) {
  std::string uri(path);
  if (!uri.ends_with('/')) uri += '/';
  return std::string(method) + "\n" + uri + "\n" + std::string(query) + "\nhost:" + std::string(host) +
         "\nx-sdk-date:" + std::string(sdk_date) + "\n\nhost;x-sdk-date\n" + net::sha256_hex("");
}

std::string sign_sdk(std::string_view access_key, std::string_view secret_key, std::string_view method,
                     std::string_view path, std::string_view query, std::string_view host, std::string_view sdk_date) {
  const std::string to_sign = "SDK-HMAC-SHA256\n" + std::string(sdk_date) + "\n" +
                              net::sha256_hex(sdk_canonical_request(method, path, query, host, sdk_date));
  return "SDK-HMAC-SHA256 Access=" + std::string(access_key) +
         ", SignedHeaders=host;x-sdk-date, Signature=" + net::hex(net::hmac_sha256(secret_key, to_sign));
}

std::string obs_authorization(std::string_view access_key, std::string_view secret_key, std::string_view method,
                              std::string_view date, std::string_view canonical_resource) {
  const std::string to_sign =
      std::string(method) + "\n\n\n" + std::string(date) + "\n" + std::string(canonical_resource);
  return "OBS " + std::string(access_key) + ":" + net::base64(net::hmac_sha1(secret_key, to_sign));
}

std::vector<std::string> obs_bucket_hosts(std::string_view bucket, std::string_view region, std::string_view domain) {
  std::vector<std::string> hosts;
  if (!text::is_blank(region))
    hosts.push_back(std::string(bucket) + ".obs." + std::string(region) + "." + std::string(domain));
  hosts.push_back(std::string(bucket) + ".obs." + std::string(domain));
  return hosts;
}

bool is_valid_project_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

HuaweiScanner::HuaweiScanner(std::string access_key, std::string secret_key, std::string region, std::string project_id,
                             HuaweiSettings settings)
    : access_key_(std::move(access_key)),
      secret_key_(std::move(secret_key)),
      region_(std::move(region)),
      project_id_(std::move(project_id)),
      settings_(std::move(settings)),
      client_(settings_.client) {}

HuaweiSettings HuaweiScanner::settings_with_endpoints(const net::EndpointOverrides& endpoints) {
  HuaweiSettings settings;
  settings.client.connect_to = signed_api::connect_all_to(endpoints, "huawei");
  return settings;
}

json::Value HuaweiScanner::request(std::string_view service, std::string_view method, std::string_view path,
                                   QueryParams query) const {
  if (!net::is_valid_region(region_))
    throw net::Error(net::ErrorKind::construction, "Huawei region cannot be part of a host name");
  const std::string host = std::string(service) + "." + region_ + "." + settings_.api_domain;
  std::stable_sort(query.begin(), query.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::string encoded = net::encode_query(query);
  const std::string sdk_date = net::sign::basic_utc_time(settings_.seams.now());
  net::Request req;
  req.method = std::string(method);
  req.url = "https://" + host + std::string(path) + (encoded.empty() ? "" : "?" + encoded);
  req.headers = {{"Authorization", sign_sdk(access_key_, secret_key_, method, path, encoded, host, sdk_date)},
                 {"X-Sdk-Date", sdk_date},
                 {"Host", host},
                 {"X-Project-Id", project_id_}};
  req.route = settings_.route;
  req.limits = settings_.limits;
  net::Response response = client_.send(req);
  // The error names the call by what follows the project id, which says nothing of the account.
  const auto project_at = project_id_.empty() ? std::string_view::npos : path.find(project_id_);
  const std::string what =
      std::string(service) + " " +
      std::string(project_at == std::string_view::npos ? path : path.substr(project_at + project_id_.size()));
  return signed_api::read_json_answer(response, "Huawei", what,
                                      {.code = {"error_code"},
                                       .message = {"error_msg"},
                                       .alternate_code = {"error", "code"},
                                       .alternate_message = {"error", "message"}});
}

object_storage::StorageAnswer HuaweiScanner::obs_get(const std::string& host, std::string_view target,
                                                     std::string_view canonical_resource) const {
  const std::string date = net::sign::http_date(settings_.seams.now());
  net::Request req;
  req.url = "https://" + host + std::string(target);
  req.headers = {{"Authorization", obs_authorization(access_key_, secret_key_, "GET", date, canonical_resource)},
                 {"Date", date},
                 {"Host", host}};
  req.route = settings_.route;
  req.limits = settings_.limits;
  net::Response response = client_.send(req);
  return {static_cast<std::uint16_t>(response.status), std::move(response.body)};
}

void HuaweiScanner::for_each_page(std::string_view service, std::string_view version, std::string_view suffix,
                                  QueryParams query, std::string_view list_member, Paging paging,
                                  const std::function<void(const json::Value& items)>& judge) const {
  if (!is_valid_project_id(project_id_))
    throw net::Error(net::ErrorKind::construction, "Huawei project id is missing or holds characters a path cannot");
  constexpr std::size_t kLimit = 100;
  const std::string path = std::string(version) + project_id_ + std::string(suffix);
  // One page at `offset` (a page number or an item offset) or after `marker`; a short page is the last.
  auto read_page = [&](std::optional<std::int64_t> offset, const std::string& marker) {
    QueryParams q = query;
    q.emplace_back("limit", std::to_string(kLimit));
    if (offset) q.emplace_back("offset", std::to_string(*offset));
    if (!marker.empty()) q.emplace_back("marker", marker);
    json::Value reply = request(service, "GET", path, std::move(q));
    // A 2xx answer without its list says nothing of the resources: it is no empty listing.
    if (!signed_api::at(reply, {list_member}).is_array())
      throw net::Error(net::ErrorKind::response,
                       "Huawei " + path + ": the answer names no " + std::string(list_member) + " list");
    json::Value items = signed_api::list_at(reply, {list_member});
    if (!items.empty()) judge(items);
    return items;
  };
  const net::PageBound bound = signed_api::page_bound("Huawei", path);
  switch (paging) {
    case Paging::page_number:
      net::for_each_numbered_page(bound, [&](std::int64_t number) { return read_page(number, "").size() >= kLimit; });
      break;
    case Paging::item_offset:
      net::for_each_offset_page(bound, [&](std::int64_t offset) {
        std::size_t read = read_page(offset, "").size();
        return net::OffsetPage{read, read >= kLimit};
      });
      break;
    case Paging::marker:
      net::for_each_token_page(bound, [&](const std::string& marker) {
        json::Value items = read_page(std::nullopt, marker);
        return items.size() >= kLimit ? signed_api::text_at(items.back(), {"id"}) : std::string();
      });
      break;
  }
}

}  // namespace veydrin::huawei
