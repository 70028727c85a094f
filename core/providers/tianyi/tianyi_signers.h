#pragma once
// The two request signatures of Tianyi Cloud. Its OpenAPI signs with the EOP header signature:
// the headers ctyun-eop-request-id and eop-date, the sorted query and the SHA-256 of the body,
// under a key chained from the secret through the eop-date, the access key and the day, sent as
// "Eop-Authorization: {access key} Headers=ctyun-eop-request-id;eop-date Signature={base64}".
// Its object storage OOS signs with the S3 signature version 2 ("AWS {access key}:{base64
// HMAC-SHA1}" over method, two empty lines, the Date text and the bucket's resource).
#include <cstdint>
#include <string>
#include <string_view>

namespace veydrin::tianyi {

// The eop-date of an instant: "yyyymmddTHHMMSSZ" on the clock of the cloud's own time zone
// (UTC+8), as its published SDK writes the local time of its users with a literal "Z".
std::string eop_date(std::int64_t seconds);

// "ctyun-eop-request-id:{id}\neop-date:{date}\n\n{query}\n{hex SHA-256 of body}".
std::string eop_string_to_sign(std::string_view request_id, std::string_view date, std::string_view sorted_query,
                               std::string_view body);
// The base64 HMAC-SHA256 of the string to sign under the chained key: HMAC(secret, date), then
// HMAC of the access key, then HMAC of the date's first eight characters.
std::string eop_signature(std::string_view access_key, std::string_view secret_key, std::string_view request_id,
                          std::string_view date, std::string_view sorted_query, std::string_view body);
// The Eop-Authorization header value.
std::string eop_authorization(std::string_view access_key, std::string_view secret_key, std::string_view request_id,
                              std::string_view date, std::string_view sorted_query, std::string_view body);

// "/", the bucket (when there is one), the path without its query, and the query's sub-resources
// ("lifecycle", "versions", "uploads", ...) sorted: other parameters are sent but not signed.
std::string oos_resource(std::string_view bucket, std::string_view path_and_query);
// "{method}\n\n\n{date}\n{resource}".
std::string s3v2_string_to_sign(std::string_view method, std::string_view date, std::string_view resource);
// "AWS {access key}:{signature}".
std::string s3v2_authorization(std::string_view access_key, std::string_view secret_key, std::string_view method,
                               std::string_view bucket, std::string_view path_and_query, std::string_view date);

}  // namespace veydrin::tianyi
