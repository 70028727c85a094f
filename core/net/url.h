#pragma once
// The small URL model that the signers and clients need: split an absolute http(s) URL,
// percent-encode a component, build a form or query string.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veydrin::net {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct Url {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // as written; an IPv6 literal keeps its brackets
  std::optional<int> port;
  std::string path = "/";  // still percent-encoded; "/" when the URL has none
  std::string query;       // without the "?"; still encoded

  // Host, plus ":port" when the port is not the scheme's default: the Host header's value.
  std::string authority() const;
  std::string origin() const;  // scheme://authority
};

// Parses an absolute http or https URL; nullopt for anything else. No user info is accepted.
std::optional<Url> parse_url(std::string_view text);

// RFC 3986 encoding: everything but A-Z a-z 0-9 - . _ ~ is %XX (upper-case hex); "/" is kept
// when keep_slash is set.
std::string percent_encode(std::string_view text, bool keep_slash = false);
std::string percent_decode(std::string_view text);

// "k=v&k2=v2" with both sides percent-encoded, in the given order.
std::string encode_query(const QueryParams& params);
// Splits an encoded query into decoded pairs; a key without "=" gets the empty value.
QueryParams decode_query(std::string_view query);

// Lower-case DNS label characters and dashes only: what a region may hold before it becomes
// part of a host name.
bool is_valid_region(std::string_view region);

}  // namespace veydrin::net
