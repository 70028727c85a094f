#pragma once
// The two request signatures of Tianyi Cloud: the EOP header signature of its OpenAPI (an
// HMAC-SHA256 of method, path, timestamp and request id keyed with the secret itself, in
// base64), and the S3 signature version 2 of its object storage ("AWS {access key}:{base64
// HMAC-SHA1}" over method, two empty lines, the Date text and the bucket's resource).
#include <cstdint>
#include <string>
#include <string_view>

namespace veydrin::tianyi {

// "{METHOD}\n{path}\n{timestamp}\n{request id}", the method in full Unicode upper case.
std::string eop_string_to_sign(std::string_view method, std::string_view path, std::int64_t timestamp,
                               std::string_view request_id);
// The value of the Ctyun-Eop-Signature header: 44 base64 characters.
std::string eop_signature(std::string_view secret_key, std::string_view method, std::string_view path,
                          std::int64_t timestamp, std::string_view request_id);

// "/", the bucket (when there is one), the path without its query, and the query's sub-resources
// ("lifecycle", "versions", "uploads", ...) sorted: other parameters are sent but not signed.
std::string oos_resource(std::string_view bucket, std::string_view path_and_query);
// "{method}\n\n\n{date}\n{resource}".
std::string s3v2_string_to_sign(std::string_view method, std::string_view date, std::string_view resource);
// "AWS {access key}:{signature}".
std::string s3v2_authorization(std::string_view access_key, std::string_view secret_key, std::string_view method,
                               std::string_view bucket, std::string_view path_and_query, std::string_view date);

}  // namespace veydrin::tianyi
