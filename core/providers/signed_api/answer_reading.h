#pragma once
// Reading the JSON answers of the signed-API clouds leniently (core/json/lenient.h): a member
// path walks objects only, a list that is missing or not an array is empty, a text that is
// missing or not a string takes its default. And the one error form of their refusals.
#include <string>
#include <string_view>
#include <vector>

#include "core/json/lenient.h"
#include "core/json/value.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/error.h"
#include "core/net/http_client.h"
#include "core/net/paging.h"

namespace veydrin::signed_api {

// Member paths are read with the lenient reader: at, list_at, text_at, number_at, integer_at.
using json::lenient::at;
using json::lenient::integer_at;
using json::lenient::list_at;
using json::lenient::number_at;
using json::lenient::Path;
using json::lenient::text_at;

// Whether the member at the path names something: a non-empty text or list, or true. A member
// that names what a resource is bound to, or a flag that protects it, keeps it from deletion.
bool names_something(const json::Value& value, Path path);

// What a prepaid (subscription) resource's finding adds to its details: " (prepaid until {end})",
// or " (prepaid)" when the answer names no end. Deleting it saves nothing until the term ends, so
// such a finding is only worth a look.
std::string prepaid_term(std::string_view term_end);

// Size in the shortest decimal form, without ".0" when whole ("40", "40.5").
std::string shortest_decimal(double value);

// "{provider} {action} failed ({status}): {code}: {message}", the status left out for a refusal
// inside a 2xx answer. The service error keeps the status and the provider's code.
net::Error refusal(std::string_view provider, std::string_view action, long status, std::string_view code,
                   std::string_view message);

// How a cloud writes a refusal inside its JSON answers.
struct RefusalShape {
  Path code;                 // the member path of the error code; its presence marks a refusal
  Path message;              // the member path of the message
  Path alternate_code = {};  // a second shape some services use
  Path alternate_message = {};
};

// The decoded JSON of an answer. An error status, or a body holding the shape's code (a string)
// or alternate code (any value), throws refusal(); a 2xx body that is no JSON throws a response
// error.
json::Value read_json_answer(const net::Response& response, std::string_view provider, std::string_view action,
                             const RefusalShape& shape);

// A listing longer than this many pages fails rather than end silently short, with the response
// error "{provider} {action} lists more than 100 pages".
inline constexpr int kMaxPages = 100;
net::PageBound page_bound(std::string_view provider, std::string_view action);

// Tests: the endpoint map's kFakeAddressService entry for a provider ("https://127.0.0.1:port")
// sends every host of the provider there, keeping host names, Host headers and TLS names, so the
// regional and per-bucket hosts a scanner forms reach one fake. Empty without such an entry.
inline constexpr std::string_view kFakeAddressService = "fake_address";
std::vector<std::string> connect_all_to(const net::EndpointOverrides& endpoints, std::string_view provider);

}  // namespace veydrin::signed_api
