#include "core/providers/tianyi/tianyi_signers.h"

#include <algorithm>
#include <vector>

#include "core/net/crypto.h"
#include "core/net/sign/signing_seams.h"

namespace veydrin::tianyi {

std::string eop_date(std::int64_t seconds) {
  constexpr std::int64_t kUtcPlus8 = 8 * 3600;
  return net::sign::basic_utc_time(seconds + kUtcPlus8);
}

std::string eop_string_to_sign(std::string_view request_id, std::string_view date, std::string_view sorted_query,
                               std::string_view body) {
  std::string out = "ctyun-eop-request-id:";
  out.append(request_id).append("\neop-date:").append(date).append("\n\n").append(sorted_query).append("\n");
  return out + net::sha256_hex(body);
}

std::string eop_signature(std::string_view access_key, std::string_view secret_key, std::string_view request_id,
                          std::string_view date, std::string_view sorted_query, std::string_view body) {
  std::string key = net::hmac_sha256(secret_key, date);
  key = net::hmac_sha256(key, access_key);
  key = net::hmac_sha256(key, date.substr(0, 8));
  return net::base64(net::hmac_sha256(key, eop_string_to_sign(request_id, date, sorted_query, body)));
}

std::string eop_authorization(std::string_view access_key, std::string_view secret_key, std::string_view request_id,
                              std::string_view date, std::string_view sorted_query, std::string_view body) {
  return std::string(access_key) + " Headers=ctyun-eop-request-id;eop-date Signature=" +
         eop_signature(access_key, secret_key, request_id, date, sorted_query, body);
}

std::string oos_resource(std::string_view bucket, std::string_view path_and_query) {
  // The sub-resources of the S3 signature version 2; any other parameter is sent unsigned.
  static constexpr std::string_view kSubResources[] = {"acl",       "lifecycle",   "location", "logging",
                                                       "policy",    "replication", "uploadId", "uploads",
                                                       "versionId", "versioning",  "versions", "website"};
  std::size_t mark = path_and_query.find('?');
  std::string_view path = path_and_query.substr(0, mark);
  std::string out = bucket.empty() ? "" : "/" + std::string(bucket);
  out.append(path.empty() ? "/" : path);
  if (mark == std::string_view::npos) return out;
  std::vector<std::string_view> kept;
  std::string_view query = path_and_query.substr(mark + 1);
  for (std::size_t start = 0; start < query.size();) {
    std::size_t end = std::min(query.find('&', start), query.size());
    std::string_view pair = query.substr(start, end - start);
    if (std::find(std::begin(kSubResources), std::end(kSubResources), pair.substr(0, pair.find('='))) !=
        std::end(kSubResources))
      kept.push_back(pair);
    start = end + 1;
  }
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i < kept.size(); ++i) out.append(i == 0 ? "?" : "&").append(kept[i]);
  return out;
}

std::string s3v2_string_to_sign(std::string_view method, std::string_view date, std::string_view resource) {
  std::string out(method);
  out.append("\n\n\n").append(date).append("\n").append(resource);
  return out;
}

std::string s3v2_authorization(std::string_view access_key, std::string_view secret_key, std::string_view method,
                               std::string_view bucket, std::string_view path_and_query, std::string_view date) {
  std::string signature =
      net::base64(net::hmac_sha1(secret_key, s3v2_string_to_sign(method, date, oos_resource(bucket, path_and_query))));
  return "AWS " + std::string(access_key) + ":" + signature;
}

}  // namespace veydrin::tianyi
