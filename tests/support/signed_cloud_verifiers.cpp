#include "tests/support/signed_cloud_verifiers.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/oracle_codec.h"

namespace veydrin::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string mac(const EVP_MD* md, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
       out, &length);
  return std::string(reinterpret_cast<char*>(out), length);
}

std::string digest(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
  return std::string(reinterpret_cast<char*>(out), length);
}

std::string to_hex(std::string_view bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string to_base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Pairs split_query(std::string_view query) {
  Pairs pairs;
  if (query.empty()) return pairs;
  std::size_t start = 0;
  while (start <= query.size()) {
    auto end = std::min(query.find('&', start), query.size());
    auto pair = query.substr(start, end - start);
    auto eq = pair.find('=');
    pairs.emplace_back(oracle::percent_decode(pair.substr(0, eq)),
                       eq == std::string_view::npos ? "" : oracle::percent_decode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return pairs;
}

std::string sorted_encoded(Pairs pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [name, value] : pairs)
    out += (out.empty() ? "" : "&") + oracle::uri_encode(name, false) + "=" + oracle::uri_encode(value, false);
  return out;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "name=value" members of a header such as TC3's Authorization, split at ", " or " ".
std::string member(std::string_view header, std::string_view name) {
  auto at = header.find(std::string(name) + "=");
  if (at == std::string_view::npos) return "";
  at += name.size() + 1;
  auto end = header.find_first_of(", ", at);
  return std::string(header.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

// The resource of an OSS or OBS request: "/", or "/{bucket}{path}" for a bucket host, with the
// query's sub-resources kept, sorted by name ("?uploads"; "max-uploads" is not one).
std::string bucket_resource(const FakeRequest& request, std::string_view service_label) {
  std::string host = request_host(request);
  std::string first = host.substr(0, host.find('.'));
  bool service_host = first == service_label || first.starts_with(std::string(service_label) + "-");
  std::string resource = service_host ? std::string(request.path) : "/" + first + request.path;
  static const std::set<std::string, std::less<>> kSubResources = {
      "acl",  "cors",    "delete",   "lifecycle", "location",  "logging",    "policy",   "replication",
      "stat", "tagging", "uploadId", "uploads",   "versionId", "versioning", "versions", "website"};
  std::vector<std::string> kept;
  for (std::size_t start = 0; start < request.query.size();) {
    std::size_t end = std::min(request.query.find('&', start), request.query.size());
    std::string pair = request.query.substr(start, end - start);
    if (kSubResources.count(pair.substr(0, pair.find('=')))) kept.push_back(pair);
    start = end + 1;
  }
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i < kept.size(); ++i) resource += (i ? "&" : "?") + kept[i];
  return resource;
}

FakeResponse xml_signature_refusal() {
  return FakeResponse::text(403,
                            "<Error><Code>SignatureDoesNotMatch</Code><Message>The request signature we calculated "
                            "does not match the signature you provided.</Message></Error>",
                            "application/xml");
}

FakeResponse json_refusal(std::string body) { return FakeResponse::text(403, std::move(body), "application/json"); }

bool header_signature(const FakeRequest& request, const CloudKeys& keys, std::string_view scheme,
                      std::string_view resource) {
  auto authorization = request.header("Authorization");
  auto date = request.header("Date");
  if (!authorization || !date) return false;
  std::string text = request.method + "\n\n\n" + *date + "\n" + std::string(resource);
  return *authorization ==
         std::string(scheme) + " " + keys.key_id + ":" + to_base64(mac(EVP_sha1(), keys.secret, text));
}

}  // namespace

std::string request_host(const FakeRequest& request) {
  std::string host = request.header("Host").value_or("");
  return host.substr(0, host.find(':'));
}

std::string request_action(const FakeRequest& request) {
  for (const auto& [name, value] : split_query(request.query))
    if (name == "Action") return value;
  if (auto action = request.header("X-TC-Action")) return *action;
  return request.target;
}

bool alibaba_rpc_signed_by(const FakeRequest& request, const CloudKeys& keys) {
  Pairs pairs;
  std::string signature, key_id;
  for (auto& [name, value] : split_query(request.query)) {
    if (name == "Signature") {
      signature = value;
      continue;
    }
    if (name == "AccessKeyId") key_id = value;
    pairs.emplace_back(name, value);
  }
  std::string to_sign = request.method + "&%2F&" + oracle::uri_encode(sorted_encoded(pairs), false);
  return key_id == keys.key_id && !signature.empty() &&
         signature == to_base64(mac(EVP_sha1(), keys.secret + "&", to_sign));
}

bool alibaba_oss_signed_by(const FakeRequest& request, const CloudKeys& keys) {
  return header_signature(request, keys, "OSS", bucket_resource(request, "oss"));
}

bool obs_signed_by(const FakeRequest& request, const CloudKeys& keys) {
  return header_signature(request, keys, "OBS", bucket_resource(request, "obs"));
}

bool tencent_tc3_signed_by(const FakeRequest& request, const CloudKeys& keys) {
  auto authorization = request.header("Authorization");
  auto timestamp = request.header("X-TC-Timestamp");
  if (!authorization || !timestamp || !authorization->starts_with("TC3-HMAC-SHA256 ")) return false;
  std::string credential = member(*authorization, "Credential");
  std::string signed_headers = member(*authorization, "SignedHeaders");
  std::string signature = member(*authorization, "Signature");
  // Credential = id/date/service/tc3_request
  std::vector<std::string> scope;
  for (std::size_t start = 0;;) {
    auto end = credential.find('/', start);
    scope.push_back(credential.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (scope.size() != 4 || scope[0] != keys.key_id || scope[3] != "tc3_request") return false;
  std::string canonical_headers;
  for (std::size_t start = 0; start <= signed_headers.size();) {
    auto end = std::min(signed_headers.find(';', start), signed_headers.size());
    std::string name = signed_headers.substr(start, end - start);
    canonical_headers += name + ":" + lower(request.header(name).value_or("")) + "\n";
    start = end + 1;
  }
  std::string canonical = request.method + "\n" + request.path + "\n" + request.query + "\n" + canonical_headers +
                          "\n" + signed_headers + "\n" + to_hex(digest(EVP_sha256(), request.body));
  std::string to_sign = "TC3-HMAC-SHA256\n" + *timestamp + "\n" + scope[1] + "/" + scope[2] + "/tc3_request\n" +
                        to_hex(digest(EVP_sha256(), canonical));
  std::string key = mac(EVP_sha256(), "TC3" + keys.secret, scope[1]);
  key = mac(EVP_sha256(), key, scope[2]);
  key = mac(EVP_sha256(), key, "tc3_request");
  return !signature.empty() && signature == to_hex(mac(EVP_sha256(), key, to_sign));
}

bool cos_signed_by(const FakeRequest& request, const CloudKeys& keys) {
  std::string ak, key_time, sign_time, headers = "-", params = "-", signature;
  for (const auto& [name, value] : split_query(request.query)) {
    if (name == "q-ak") ak = value;
    if (name == "q-key-time") key_time = value;
    if (name == "q-sign-time") sign_time = value;
    if (name == "q-header-list") headers = value;
    if (name == "q-url-param-list") params = value;
    if (name == "q-signature") signature = value;
  }
  // Only requests that sign no header and no parameter are ours to accept.
  if (ak != keys.key_id || key_time.empty() || sign_time != key_time || !headers.empty() || !params.empty())
    return false;
  std::string sign_key = to_hex(mac(EVP_sha1(), keys.secret, key_time));
  std::string http_string = lower(request.method) + "\n" + request.path + "\n\n\n";
  std::string to_sign = "sha1\n" + sign_time + "\n" + to_hex(digest(EVP_sha1(), http_string)) + "\n";
  return !signature.empty() && signature == to_hex(mac(EVP_sha1(), sign_key, to_sign));
}

bool huawei_sdk_signed_by(const FakeRequest& request, const CloudKeys& keys) {
  auto authorization = request.header("Authorization");
  auto date = request.header("X-Sdk-Date");
  if (!authorization || !date || !authorization->starts_with("SDK-HMAC-SHA256 ")) return false;
  if (member(*authorization, "Access") != keys.key_id) return false;
  std::string signed_headers = member(*authorization, "SignedHeaders");
  std::string signature = member(*authorization, "Signature");
  std::string canonical_headers;
  for (std::size_t start = 0; start <= signed_headers.size();) {
    auto end = std::min(signed_headers.find(';', start), signed_headers.size());
    std::string name = signed_headers.substr(start, end - start);
    canonical_headers += name + ":" + request.header(name).value_or("") + "\n";
    start = end + 1;
  }
  std::string uri = request.path.ends_with('/') ? request.path : request.path + "/";
  std::string canonical = request.method + "\n" + uri + "\n" + sorted_encoded(split_query(request.query)) + "\n" +
                          canonical_headers + "\n" + signed_headers + "\n" + to_hex(digest(EVP_sha256(), request.body));
  std::string to_sign = "SDK-HMAC-SHA256\n" + *date + "\n" + to_hex(digest(EVP_sha256(), canonical));
  return !signature.empty() && signature == to_hex(mac(EVP_sha256(), keys.secret, to_sign));
}

void serve_signed_cloud(FakeHttpServer& server, FakeCloud cloud, const CloudKeys& keys, FakeHandler answer) {
  server.on("*", "*", [cloud, keys, answer = std::move(answer)](const FakeRequest& request) {
    std::string host = request_host(request);
    bool storage = false, ok = false;
    FakeResponse refusal;
    switch (cloud) {
      case FakeCloud::alibaba:
        storage = host.starts_with("oss-") || host.find(".oss-") != std::string::npos;
        ok = storage ? alibaba_oss_signed_by(request, keys) : alibaba_rpc_signed_by(request, keys);
        refusal = storage ? xml_signature_refusal()
                          : json_refusal(R"({"Code":"SignatureDoesNotMatch","Message":"Specified signature )"
                                         R"(is not matched with our calculation."})");
        break;
      case FakeCloud::tencent:
        storage = host.find(".cos.") != std::string::npos || host.starts_with("service.cos.");
        ok = storage ? cos_signed_by(request, keys) : tencent_tc3_signed_by(request, keys);
        refusal = storage ? xml_signature_refusal()
                          : json_refusal(R"({"Response":{"Error":{"Code":"AuthFailure.SignatureFailure",)"
                                         R"("Message":"The provided credentials could not be validated."}}})");
        break;
      case FakeCloud::huawei:
        storage = host.starts_with("obs.") || host.find(".obs.") != std::string::npos;
        ok = storage ? obs_signed_by(request, keys) : huawei_sdk_signed_by(request, keys);
        refusal = storage ? xml_signature_refusal()
                          : json_refusal(R"({"error_code":"APIGW.0301","error_msg":"Incorrect IAM )"
                                         R"(authentication information: verify aksk signature fail"})");
        break;
    }
    return ok ? answer(request) : refusal;
  });
}

std::vector<std::string> signed_cloud_dns_names(FakeCloud cloud, std::string_view region) {
  std::string r(region);
  switch (cloud) {
    case FakeCloud::alibaba:
      return {"ecs.aliyuncs.com", "slb.aliyuncs.com", "rds.aliyuncs.com", "*.aliyuncs.com",
              "*.oss-" + r + ".aliyuncs.com"};
    case FakeCloud::tencent:
      return {"*.tencentcloudapi.com", "service.cos.myqcloud.com", "*.cos." + r + ".myqcloud.com"};
    case FakeCloud::huawei:
      return {"*." + r + ".myhuaweicloud.com", "obs.myhuaweicloud.com", "*.obs." + r + ".myhuaweicloud.com",
              "*.obs.myhuaweicloud.com"};
  }
  return {};
}

}  // namespace veydrin::testing
