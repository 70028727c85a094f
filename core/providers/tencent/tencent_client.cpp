// The request side of the Tencent Cloud scanner: TC3-HMAC-SHA256, the COS q-sign signature and
// the signed calls.
#include "core/net/crypto.h"
#include "core/net/url.h"
#include "core/net/xml_answer.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tencent/tencent_scanner.h"

namespace veydrin::tencent {
namespace {

constexpr std::string_view kContentType = "application/json; charset=utf-8";

}  // namespace

std::string tc3_canonical_request(std::string_view host, std::string_view body) {
  return "POST\n/\n\ncontent-type:" + std::string(kContentType) + "\nhost:" + std::string(host) +
         "\n\ncontent-type;host\n" + net::sha256_hex(body);
}

std::string tc3_string_to_sign(std::string_view service, std::string_view host, std::string_view body,
                               std::int64_t timestamp) {
  return "TC3-HMAC-SHA256\n" + std::to_string(timestamp) + "\n" + net::sign::utc_date(timestamp) + "/" +
         std::string(service) + "/tc3_request\n" + net::sha256_hex(tc3_canonical_request(host, body));
}

std::string sign_tc3(std::string_view secret_id, std::string_view secret_key, std::string_view service,
                     std::string_view host, std::string_view body, std::int64_t timestamp) {
  const std::string date = net::sign::utc_date(timestamp);
  std::string key = net::hmac_sha256("TC3" + std::string(secret_key), date);
  key = net::hmac_sha256(key, service);
  key = net::hmac_sha256(key, "tc3_request");
  return "TC3-HMAC-SHA256 Credential=" + std::string(secret_id) + "/" + date + "/" + std::string(service) +
         "/tc3_request, SignedHeaders=content-type;host, Signature=" +
         net::hex(net::hmac_sha256(key, tc3_string_to_sign(service, host, body, timestamp)));
}

std::string sign_cos(std::string_view secret_id, std::string_view secret_key, std::string_view method,
                     std::string_view sign_path, std::int64_t now) {
  const std::string key_time = std::to_string(now) + ";" + std::to_string(now + 600);
  const std::string sign_key = net::hex(net::hmac_sha1(secret_key, key_time));
  std::string lowered(method);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::string http_string = lowered + "\n" + std::string(sign_path) + "\n\n\n";
  const std::string to_sign = "sha1\n" + key_time + "\n" + net::hex(net::sha1(http_string)) + "\n";
  return "q-sign-algorithm=sha1&q-ak=" + std::string(secret_id) + "&q-sign-time=" + key_time +
         "&q-key-time=" + key_time +
         "&q-header-list=&q-url-param-list=&q-signature=" + net::hex(net::hmac_sha1(sign_key, to_sign));
}

bool has_tencent_api_error(const json::Value& reply) {
  return signed_api::at(reply, {"Response", "Error"}).is_object();
}

TencentScanner::TencentScanner(std::string secret_id, std::string secret_key, std::string region,
                               TencentSettings settings)
    : secret_id_(std::move(secret_id)),
      secret_key_(std::move(secret_key)),
      region_(std::move(region)),
      settings_(std::move(settings)),
      client_(settings_.client) {}

TencentSettings TencentScanner::settings_with_endpoints(const net::EndpointOverrides& endpoints) {
  TencentSettings settings;
  settings.client.connect_to = signed_api::connect_all_to(endpoints, "tencent");
  return settings;
}

json::Value TencentScanner::post(std::string_view service, std::string_view action, std::string_view version,
                                 const json::Value& payload) const {
  const std::string host = std::string(service) + "." + settings_.api_domain;
  const std::int64_t timestamp = settings_.seams.now();
  net::Request req;
  req.method = "POST";
  req.url = "https://" + host + "/";
  req.body = json::dump(payload);
  req.headers = {{"Authorization", sign_tc3(secret_id_, secret_key_, service, host, req.body, timestamp)},
                 {"Content-Type", std::string(kContentType)},
                 {"Host", host},
                 {"X-TC-Action", std::string(action)},
                 {"X-TC-Version", std::string(version)},
                 {"X-TC-Timestamp", std::to_string(timestamp)},
                 {"X-TC-Region", region_}};
  req.route = settings_.route;
  req.limits = settings_.limits;
  // Response.Error marks a refusal even when it holds no Code.
  return signed_api::read_json_answer(client_.send(req), "Tencent", action,
                                      {.code = {"Response", "Error", "Code"},
                                       .message = {"Response", "Error", "Message"},
                                       .alternate_code = {"Response", "Error"},
                                       .alternate_message = {"Response", "Error", "Message"}});
}

object_storage::StorageAnswer TencentScanner::cos_get(const std::string& host, std::string_view target,
                                                      std::string_view sign_path) const {
  const std::string separator = target.find('?') == std::string_view::npos ? "?" : "&";
  net::Request req;
  req.url = "https://" + host + std::string(target) + separator +
            sign_cos(secret_id_, secret_key_, "GET", sign_path, settings_.seams.now());
  req.route = settings_.route;
  req.limits = settings_.limits;
  net::Response response = client_.send(req);
  return {static_cast<std::uint16_t>(response.status), std::move(response.body)};
}

void TencentScanner::for_each_page(std::string_view service, std::string_view action, std::string_view version,
                                   json::Value payload, std::string_view list_member,
                                   const std::function<void(const json::Value& items)>& judge) const {
  net::for_each_offset_page(signed_api::page_bound("Tencent", action), [&](std::int64_t offset) {
    payload["Limit"] = 100;
    payload["Offset"] = offset;
    json::Value reply = post(service, action, version, payload);
    const json::Value& items = signed_api::at(reply, {"Response", list_member});
    // A 2xx answer without its list says nothing of the resources: it is no empty listing.
    if (!items.is_array())
      throw net::Error(net::ErrorKind::response, "Tencent " + std::string(action) + ": the answer names no Response." +
                                                     std::string(list_member) + " list");
    if (items.empty()) return net::OffsetPage{};
    judge(items);
    const std::int64_t read = offset + static_cast<std::int64_t>(items.size());
    return net::OffsetPage{items.size(), read < signed_api::integer_at(reply, {"Response", "TotalCount"}).value_or(0)};
  });
}

}  // namespace veydrin::tencent
