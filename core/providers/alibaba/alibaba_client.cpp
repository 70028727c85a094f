// The request side of the Alibaba Cloud scanner: the RPC signature, the OSS header signature and
// the signed calls.
#include <algorithm>

#include "core/json/value.h"
#include "core/net/crypto.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/text/summarize_error_text.h"

namespace veydrin::alibaba {

std::string rpc_string_to_sign(const RpcParams& params) {
  std::vector<const std::pair<std::string, std::string>*> sorted;
  sorted.reserve(params.size());
  for (const auto& p : params) sorted.push_back(&p);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string query;
  for (const auto* p : sorted) {
    if (!query.empty()) query += '&';
    query += net::percent_encode(p->first) + "=" + net::percent_encode(p->second);
  }
  return "GET&%2F&" + net::percent_encode(query);
}

std::string sign_rpc(std::string_view access_key_secret, const RpcParams& params) {
  return net::base64(net::hmac_sha1(std::string(access_key_secret) + "&", rpc_string_to_sign(params)));
}

std::string sign_oss(std::string_view access_key_secret, const OssSigned& r) {
  std::string text;
  text.reserve(r.method.size() + r.date.size() + r.resource.size() + r.oss_headers.size() + 64);
  for (std::string_view line : {r.method, r.content_md5, r.content_type, r.date}) {
    text += line;
    text += '\n';
  }
  text += r.oss_headers;
  text += r.resource;
  return net::base64(net::hmac_sha1(access_key_secret, text));
}

bool has_api_error(const json::Value& reply) {
  if (!reply.is_object()) return false;
  auto it = reply.find("Code");
  return it != reply.end() && it->is_string();
}

AlibabaScanner::AlibabaScanner(std::string access_key_id, std::string access_key_secret, std::string region_id,
                               AlibabaSettings settings)
    : access_key_id_(std::move(access_key_id)),
      access_key_secret_(std::move(access_key_secret)),
      region_id_(std::move(region_id)),
      settings_(std::move(settings)),
      client_(settings_.client) {}

json::Value AlibabaScanner::request(std::string_view host, std::string_view version, std::string_view action,
                                    const RpcParams& params) const {
  RpcParams all = {{"Format", "JSON"},
                   {"Version", std::string(version)},
                   {"AccessKeyId", access_key_id_},
                   {"SignatureMethod", "HMAC-SHA1"},
                   {"Timestamp", net::format_iso8601(settings_.seams.now())},
                   {"SignatureVersion", "1.0"},
                   {"SignatureNonce", settings_.seams.new_nonce()},
                   {"Action", std::string(action)},
                   {"RegionId", region_id_}};
  all.insert(all.end(), params.begin(), params.end());
  std::string url = "https://" + std::string(host) + "/?";
  for (const auto& [name, value] : all) url += name + "=" + net::percent_encode(value) + "&";
  url += "Signature=" + net::percent_encode(sign_rpc(access_key_secret_, all));

  net::Request req;
  req.url = std::move(url);
  req.route = settings_.route;
  req.limits = settings_.limits;
  return signed_api::read_json_answer(client_.send(req), "Alibaba", action, {.code = {"Code"}, .message = {"Message"}});
}

net::Response AlibabaScanner::oss_get(const std::string& host, std::string_view target,
                                      std::string_view resource) const {
  const std::string date = net::sign::http_date(settings_.seams.now());
  net::Request req;
  req.url = "https://" + host + std::string(target);
  req.headers = {
      {"Date", date},
      {"Authorization", "OSS " + access_key_id_ + ":" +
                            sign_oss(access_key_secret_, {.method = "GET", .date = date, .resource = resource})}};
  req.route = settings_.route;
  req.limits = settings_.limits;
  return client_.send(req);
}

void AlibabaScanner::for_each_page(std::string_view host, std::string_view version, std::string_view action,
                                   const RpcParams& params, const std::vector<std::string_view>& list_path,
                                   std::string_view total_member, std::string_view size_member,
                                   const std::function<void(const json::Value& items)>& judge) const {
  net::for_each_numbered_page(signed_api::page_bound("Alibaba", action), [&](std::int64_t page) {
    RpcParams paged = params;
    paged.emplace_back("PageSize", "100");
    paged.emplace_back("PageNumber", std::to_string(page));
    json::Value reply = request(host, version, action, paged);
    const json::Value* items = &reply;
    std::string path_text;
    for (auto name : list_path) {
      items = &signed_api::at(*items, {name});
      path_text += (path_text.empty() ? "" : ".") + std::string(name);
    }
    // A 2xx answer without its list says nothing of the resources: it is no empty listing.
    if (!items->is_array())
      throw net::Error(net::ErrorKind::response,
                       "Alibaba " + std::string(action) + ": the answer names no " + path_text + " list");
    if (items->empty()) return false;
    judge(*items);
    std::int64_t total = std::max<std::int64_t>(0, signed_api::integer_at(reply, {total_member}).value_or(0));
    std::int64_t size = signed_api::integer_at(reply, {size_member}).value_or(100);
    if (size <= 0) size = 100;  // a zero page size would never reach the total
    return !(total == 0 || page > total / size || page * size >= total);
  });
}

AlibabaSettings AlibabaScanner::settings_with_endpoints(const net::EndpointOverrides& endpoints) {
  AlibabaSettings settings;
  settings.client.connect_to = signed_api::connect_all_to(endpoints, "alibaba");
  return settings;
}

}  // namespace veydrin::alibaba
