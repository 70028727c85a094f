#include "tests/support/header_signature_verifiers.h"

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
  unsigned int size = 0;
  HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
       out, &size);
  return std::string(reinterpret_cast<const char*>(out), size);
}

std::string digest_sha256(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), out, &size, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(out), size);
}

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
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

std::string encode(std::string_view text, bool keep_slash = false) { return oracle::uri_encode(text, keep_slash); }
using oracle::percent_decode;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::vector<std::string> split(std::string_view text, char by) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(by, start);
    out.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// The query's pairs decoded ("name" alone has an empty value).
Pairs decoded_query(std::string_view query) {
  Pairs out;
  for (const auto& pair : split(query, '&')) {
    auto eq = pair.find('=');
    out.emplace_back(percent_decode(pair.substr(0, eq)),
                     eq == std::string::npos ? "" : percent_decode(pair.substr(eq + 1)));
  }
  return out;
}

// "k=v" pairs encoded again and sorted by name, then value, joined by "&".
std::string sorted_encoded_query(const Pairs& pairs) {
  std::vector<std::string> parts;
  Pairs sorted = pairs;
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [name, value] : sorted) parts.push_back(encode(name) + "=" + encode(value));
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : "&") + part;
  return out;
}

}  // namespace

std::string bce_refusal(const FakeRequest& request, const FakeKeys& keys) {
  auto authorization = request.header("Authorization");
  if (!authorization) return "no Authorization header";
  // bce-auth-v1/{accessKeyId}/{timestamp}/{expirationPeriodInSeconds}/{signedHeaders}/{signature}
  auto parts = split(*authorization, '/');
  if (parts.size() != 6 || parts[0] != "bce-auth-v1") return "not a bce-auth-v1 authorization";
  if (parts[1] != keys.access_key) return "unknown access key";
  if (auto date = request.header("x-bce-date"); date && *date != parts[2])
    return "x-bce-date differs from the timestamp";
  const std::string prefix = parts[0] + "/" + parts[1] + "/" + parts[2] + "/" + parts[3];
  const std::string signing_key = to_hex(mac(EVP_sha256(), keys.secret_key, prefix));

  std::vector<std::string> names;
  if (parts[4].empty()) {
    for (const auto& [name, value] : request.headers) {
      std::string n = lower(name);
      if (n == "host" || n == "content-length" || n == "content-type" || n == "content-md5" || n.starts_with("x-bce-"))
        names.push_back(n);
    }
  } else {
    names = split(parts[4], ';');
  }
  std::vector<std::string> header_lines;
  for (const auto& name : names) {
    auto value = request.header(name);
    if (!value) return "signed header " + name + " was not sent";
    if (!trim(*value).empty()) header_lines.push_back(encode(lower(name)) + ":" + encode(trim(*value)));
  }
  std::sort(header_lines.begin(), header_lines.end());
  Pairs query;
  for (auto& pair : decoded_query(request.query))
    if (lower(pair.first) != "authorization") query.push_back(std::move(pair));
  std::string canonical =
      request.method + "\n" + encode(percent_decode(request.path), true) + "\n" + sorted_encoded_query(query);
  canonical += "\n";
  for (std::size_t i = 0; i < header_lines.size(); ++i) canonical += (i ? "\n" : "") + header_lines[i];
  if (to_hex(mac(EVP_sha256(), signing_key, canonical)) != parts[5]) return "bce-auth-v1 signature does not match";
  return "";
}

std::string volcengine_refusal(const FakeRequest& request, const FakeKeys& keys, std::string_view region,
                               std::string_view service) {
  auto authorization = request.header("Authorization");
  auto x_date = request.header("X-Date");
  if (!authorization || !x_date) return "no Authorization or X-Date header";
  // HMAC-SHA256 Credential={AK}/{date}/{region}/{service}/request, SignedHeaders={names}, Signature={hex}
  const std::string& text = *authorization;
  auto field = [&](std::string_view key) -> std::string {
    auto at = text.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    return text.substr(at, text.find(',', at) == std::string::npos ? std::string::npos : text.find(',', at) - at);
  };
  if (!text.starts_with("HMAC-SHA256 ")) return "not an HMAC-SHA256 authorization";
  auto credential = split(field("Credential="), '/');
  if (credential.size() != 5 || credential[4] != "request") return "malformed credential";
  if (credential[0] != keys.access_key) return "unknown access key";
  if (credential[1] != x_date->substr(0, 8)) return "credential date differs from X-Date";
  if (credential[2] != region || credential[3] != service)
    return "scope names " + credential[2] + "/" + credential[3] + ", expected " + std::string(region) + "/" +
           std::string(service);
  const std::string signed_headers = field("SignedHeaders=");
  std::string canonical_headers;
  for (const auto& name : split(signed_headers, ';')) {
    auto value = request.header(name);
    if (!value) return "signed header " + name + " was not sent";
    canonical_headers += lower(name) + ":" + trim(*value) + "\n";
  }
  std::string canonical = request.method + "\n" + encode(percent_decode(request.path), true) + "\n" +
                          sorted_encoded_query(decoded_query(request.query)) + "\n" + canonical_headers + "\n" +
                          signed_headers + "\n" + to_hex(digest_sha256(request.body));
  std::string scope = credential[1] + "/" + credential[2] + "/" + credential[3] + "/request";
  std::string to_sign = "HMAC-SHA256\n" + *x_date + "\n" + scope + "\n" + to_hex(digest_sha256(canonical));
  std::string key = mac(EVP_sha256(), keys.secret_key, credential[1]);
  for (const auto& part : {credential[2], credential[3], std::string("request")}) key = mac(EVP_sha256(), key, part);
  if (to_hex(mac(EVP_sha256(), key, to_sign)) != field("Signature=")) return "Volcengine signature does not match";
  return "";
}

std::string eop_refusal(const FakeRequest& request, const FakeKeys& keys) {
  // "{access key} Headers={name};{name} Signature={base64}"
  auto authorization = request.header("Eop-Authorization");
  if (!authorization) return "no Eop-Authorization header";
  const std::string& value = *authorization;
  auto headers_at = value.find(" Headers=");
  auto signature_at = value.find(" Signature=");
  if (headers_at == std::string::npos || signature_at == std::string::npos || signature_at < headers_at)
    return "Eop-Authorization is not {ak} Headers=... Signature=...";
  if (value.substr(0, headers_at) != keys.access_key) return "unknown access key";
  const auto names = split(value.substr(headers_at + 9, signature_at - headers_at - 9), ';');
  if (std::find(names.begin(), names.end(), "ctyun-eop-request-id") == names.end() ||
      std::find(names.begin(), names.end(), "eop-date") == names.end())
    return "ctyun-eop-request-id and eop-date must be signed";
  if (!std::is_sorted(names.begin(), names.end())) return "signed headers are not in alphabetical order";
  std::string signed_headers;
  for (const auto& name : names) {
    auto header = request.header(name);
    if (!header) return "signed header " + name + " is missing";
    signed_headers += name + ":" + *header + "\n";
  }
  const std::string date = request.header("eop-date").value_or("");
  if (date.size() != 16 || date[8] != 'T' || date[15] != 'Z') return "eop-date is not yyyymmddTHHMMSSZ";
  // The query's pairs sorted; the body's SHA-256 in hex.
  auto pairs = split(request.query, '&');
  std::sort(pairs.begin(), pairs.end());
  std::string query;
  for (const auto& pair : pairs) query += (query.empty() ? "" : "&") + pair;
  const std::string to_sign = signed_headers + "\n" + query + "\n" + to_hex(digest_sha256(request.body));
  std::string key = mac(EVP_sha256(), keys.secret_key, date);
  key = mac(EVP_sha256(), key, keys.access_key);
  key = mac(EVP_sha256(), key, date.substr(0, 8));
  if (to_base64(mac(EVP_sha256(), key, to_sign)) != value.substr(signature_at + 11))
    return "EOP signature does not match";
  return "";
}

std::string s3v2_refusal(const FakeRequest& request, const FakeKeys& keys, std::string_view service_host) {
  auto authorization = request.header("Authorization");
  auto date = request.header("Date");
  if (!authorization || !date) return "no Authorization or Date header";
  if (!authorization->starts_with("AWS ")) return "not a signature version 2 authorization";
  std::string credential = authorization->substr(4);
  auto colon = credential.rfind(':');
  if (colon == std::string::npos || credential.substr(0, colon) != keys.access_key) return "unknown access key";
  // The bucket of a virtual-hosted request is the Host's first labels.
  std::string host = request.header("Host").value_or("");
  std::string bucket;
  if (host != service_host) {
    std::string suffix = "." + std::string(service_host);
    if (!host.ends_with(suffix)) return "host " + host + " is not under " + std::string(service_host);
    bucket = host.substr(0, host.size() - suffix.size());
  }
  // Sub-resources of the documented list (botocore auth.py HmacV1Auth.QSAOfInterest) are signed,
  // sorted; other query parameters are not.
  static const std::set<std::string> kSubResources = {
      "acl",       "lifecycle",   "location",       "logging", "notification", "partNumber",
      "policy",    "replication", "requestPayment", "torrent", "uploadId",     "uploads",
      "versionId", "versioning",  "versions",       "website"};
  std::vector<std::string> signed_params;
  for (const auto& pair : split(request.query, '&')) {
    std::string name = pair.substr(0, pair.find('='));
    if (kSubResources.count(name)) signed_params.push_back(pair);
  }
  std::sort(signed_params.begin(), signed_params.end());
  std::string resource = (bucket.empty() ? "" : "/" + bucket) + request.path;
  for (std::size_t i = 0; i < signed_params.size(); ++i) resource += (i ? "&" : "?") + signed_params[i];
  std::string to_sign = request.method + "\n" + request.header("Content-MD5").value_or("") + "\n" +
                        request.header("Content-Type").value_or("") + "\n" + *date + "\n" + resource;
  if (to_base64(mac(EVP_sha1(), keys.secret_key, to_sign)) != credential.substr(colon + 1))
    return "signature version 2 does not match";
  return "";
}

}  // namespace veydrin::testing
