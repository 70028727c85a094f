#include "core/providers/signed_api/answer_reading.h"

#include "core/json/number_format.h"
#include "core/net/url.h"
#include "core/text/summarize_error_text.h"
#include "core/text/utf8.h"

namespace veydrin::signed_api {

bool names_something(const json::Value& value, Path path) {
  const json::Value& found = at(value, path);
  return (found.is_string() && !found.get_ref<const std::string&>().empty()) || (found.is_array() && !found.empty()) ||
         found == true;
}

std::string prepaid_term(std::string_view term_end) {
  return term_end.empty() ? std::string(" (prepaid)") : " (prepaid until " + std::string(term_end) + ")";
}

std::string shortest_decimal(double value) {
  std::string text = json::format_number(value);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

net::Error refusal(std::string_view provider, std::string_view action, long status, std::string_view code,
                   std::string_view message) {
  std::string text = std::string(provider) + " " + std::string(action) + " failed";
  if (status != 0) text += " (" + std::to_string(status) + ")";
  text += ": " + std::string(code.empty() ? "unknown error" : code);
  if (!message.empty()) text += ": " + text::to_valid_utf8(text::summarize_error_text(message, 300));
  return net::Error(net::ErrorKind::service, text, static_cast<int>(status), std::string(code));
}

json::Value read_json_answer(const net::Response& response, std::string_view provider, std::string_view action,
                             const RefusalShape& shape) {
  json::Value reply;
  try {
    reply = json::parse(response.body);
  } catch (const std::exception& e) {
    if (!response.ok()) throw refusal(provider, action, response.status, "", response.body);
    throw net::Error(net::ErrorKind::response,
                     std::string(provider) + " " + std::string(action) + ": the reply is not JSON: " + e.what());
  }
  const bool primary = at(reply, shape.code).is_string();
  const bool alternate = shape.alternate_code.size() > 0 && !at(reply, shape.alternate_code).is_null();
  if (response.ok() && !primary && !alternate) return reply;
  std::string code = primary || !alternate ? text_at(reply, shape.code) : text_at(reply, shape.alternate_code);
  std::string message = primary || !alternate ? text_at(reply, shape.message) : text_at(reply, shape.alternate_message);
  throw refusal(provider, action, response.ok() ? 0 : response.status, code, message);
}

net::PageBound page_bound(std::string_view provider, std::string_view action) {
  return {kMaxPages,
          [text = std::string(provider) + " " + std::string(action) + " lists more than " + std::to_string(kMaxPages) +
                  " pages"] { throw net::Error(net::ErrorKind::response, text); }};
}

std::vector<std::string> connect_all_to(const net::EndpointOverrides& endpoints, std::string_view provider) {
  auto url = net::parse_url(endpoints.base_url(provider, kFakeAddressService, ""));
  if (!url) return {};
  return {"::" + url->host + ":" + std::to_string(url->port.value_or(url->scheme == "https" ? 443 : 80))};
}

}  // namespace veydrin::signed_api
