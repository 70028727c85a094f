#include "core/net/sign/sigv4.h"

#include <algorithm>
#include <ctime>

#include "core/net/crypto.h"
#include "core/net/url.h"

namespace veydrin::net::sign {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Trimmed, with every run of blanks inside collapsed to one.
std::string canonical_value(std::string_view v) {
  std::string out;
  bool blank = false;
  for (char c : v) {
    if (c == ' ' || c == '\t') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

bool is_signed(const std::string& name) {
  return name == "host" || name == "content-type" || name == "content-md5" || name.starts_with("x-amz-");
}

}  // namespace

std::string amz_date(std::chrono::system_clock::time_point now) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string canonical_request(const CanonicalInput& in, std::vector<std::string> signed_headers, bool s3) {
  std::sort(signed_headers.begin(), signed_headers.end());
  std::string path = in.path.empty() ? "/" : in.path;
  std::string uri = s3 ? path : percent_encode(path, true);

  std::vector<std::pair<std::string, std::string>> query;
  for (auto& [k, v] : decode_query(in.query)) query.emplace_back(percent_encode(k), percent_encode(v));
  std::sort(query.begin(), query.end());
  std::string canonical_query;
  for (const auto& [k, v] : query) {
    if (!canonical_query.empty()) canonical_query += '&';
    canonical_query += k + "=" + v;
  }

  std::string headers, names;
  for (const auto& name : signed_headers) {
    std::string joined;
    for (const auto& h : in.headers) {
      if (lower(h.name) != name) continue;
      if (!joined.empty()) joined += ',';
      joined += canonical_value(h.value);
    }
    headers += name + ":" + joined + "\n";
    if (!names.empty()) names += ';';
    names += name;
  }
  return in.method + "\n" + uri + "\n" + canonical_query + "\n" + headers + "\n" + names + "\n" + in.payload_hash;
}

std::string string_to_sign(std::string_view date, const SigV4Scope& scope, std::string_view canonical) {
  std::string day(date.substr(0, 8));
  return "AWS4-HMAC-SHA256\n" + std::string(date) + "\n" + day + "/" + scope.region + "/" + scope.service +
         "/aws4_request\n" + sha256_hex(canonical);
}

std::string signing_key(std::string_view secret, std::string_view day, const SigV4Scope& scope) {
  std::string key = hmac_sha256("AWS4" + std::string(secret), day);
  key = hmac_sha256(key, scope.region);
  key = hmac_sha256(key, scope.service);
  return hmac_sha256(key, "aws4_request");
}

std::string signature(std::string_view secret, std::string_view date, const SigV4Scope& scope,
                      std::string_view to_sign) {
  return hex(hmac_sha256(signing_key(secret, date.substr(0, 8), scope), to_sign));
}

std::string SigningKeyCache::key_for(std::string_view secret, std::string_view day, const SigV4Scope& scope) {
  std::lock_guard lock(mutex_);
  if (key_.empty() || secret_ != secret || day_ != day || region_ != scope.region || service_ != scope.service) {
    key_ = signing_key(secret, day, scope);
    secret_ = secret;
    day_ = day;
    region_ = scope.region;
    service_ = scope.service;
  }
  return key_;
}

void sign_sigv4(Request& request, const Credentials& credentials, const SigV4Scope& scope,
                std::chrono::system_clock::time_point now, SigningKeyCache* keys) {
  auto url = parse_url(request.url);
  if (!url) throw Error(ErrorKind::construction, "invalid url: only absolute http and https URLs are accepted");
  std::string date = amz_date(now);
  std::string payload_hash = scope.unsigned_payload ? "UNSIGNED-PAYLOAD" : sha256_hex(request.body);

  auto& hs = request.headers;
  std::erase_if(hs, [](const Header& h) {
    auto n = lower(h.name);
    return n == "host" || n == "authorization" || n == "x-amz-date" || n == "x-amz-content-sha256" ||
           n == "x-amz-security-token";
  });
  hs.push_back({"Host", url->authority()});
  hs.push_back({"X-Amz-Date", date});
  if (scope.s3) hs.push_back({"X-Amz-Content-Sha256", payload_hash});
  if (!credentials.session_token.empty()) hs.push_back({"X-Amz-Security-Token", credentials.session_token});

  std::vector<std::string> names;
  for (const auto& h : hs) {
    auto n = lower(h.name);
    if (is_signed(n) && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  std::string canonical = canonical_request({request.method, url->path, url->query, hs, payload_hash}, names, scope.s3);
  const std::string_view day = std::string_view(date).substr(0, 8);
  const std::string key = keys ? keys->key_for(credentials.secret_access_key, day, scope)
                               : signing_key(credentials.secret_access_key, day, scope);
  std::string sig = hex(hmac_sha256(key, string_to_sign(date, scope, canonical)));
  std::string joined;
  for (const auto& n : names) joined += (joined.empty() ? "" : ";") + n;
  hs.push_back({"Authorization", "AWS4-HMAC-SHA256 Credential=" + credentials.access_key_id + "/" + date.substr(0, 8) +
                                     "/" + scope.region + "/" + scope.service +
                                     "/aws4_request, SignedHeaders=" + joined + ", Signature=" + sig});
}

}  // namespace veydrin::net::sign
