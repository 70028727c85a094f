#include "core/providers/aws/json_client.h"

#include "core/json/value.h"
#include "core/net/s3/s3_client.h"

namespace veydrin::aws {
namespace {

// "com.amazonaws.logs#ResourceNotFoundException" or "ResourceNotFoundException:http://...".
std::string error_code(std::string type) {
  if (auto hash = type.rfind('#'); hash != std::string::npos) type.erase(0, hash + 1);
  if (auto colon = type.find(':'); colon != std::string::npos) type.resize(colon);
  return type;
}

std::string text_member(const json::Value& object, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto it = object.find(name); it != object.end() && it->is_string()) return it->get<std::string>();
  return {};
}

}  // namespace

JsonClient::JsonClient(const AwsConfig& config, JsonService service) : service_(std::move(service)) {
  std::string endpoint = config.endpoint(service_.endpoint_prefix);
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  target_ = {config.http,  endpoint,      config.credentials, {config.region, service_.signing_name, false, false},
             config.route, config.limits, config.clock};
}

json::Value JsonClient::call(const std::string& operation, const json::Value& body) const {
  const std::string what = service_.display_name + " " + operation;
  if (target_.endpoint.empty()) throw net::Error(net::ErrorKind::construction, what + ": no endpoint configured");
  net::Response response = target_.send(
      "POST", "/",
      {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", service_.target_prefix + "." + operation}},
      json::dump(body));
  json::Value answer;
  bool readable = true;
  try {
    answer = json::parse(response.body);
  } catch (const json::Error&) {
    readable = false;
  }
  if (!response.ok()) {
    std::string code = readable && answer.is_object() ? error_code(text_member(answer, {"__type", "code"})) : "";
    std::string message = readable && answer.is_object() ? text_member(answer, {"message", "Message"}) : "";
    if (message.size() > 300) message.resize(300);
    for (char& c : message)
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    std::string detail = what + ": " + (code.empty() ? "" : code + ": ") + message;
    throw net::Error(net::ErrorKind::service, detail + " (HTTP " + std::to_string(response.status) + ")",
                     static_cast<int>(response.status), code);
  }
  // Every answer of the JSON protocol is one object: an empty body is no answer, never an empty listing.
  if (!readable || !answer.is_object())
    throw net::Error(net::ErrorKind::response, what + ": the answer is not a JSON object");
  return answer;
}

void JsonClient::call_paged(const std::string& operation, const json::Value& body, const std::string& token_field,
                            const std::function<void(const json::Value& answer)>& on_page) const {
  net::for_each_token_page(
      net::list_page_bound(service_.display_name + " " + operation),
      [&](const std::string& next) {
        json::Value page_body = body;
        if (!next.empty()) page_body[token_field] = next;
        json::Value answer = call(operation, page_body);
        on_page(answer);
        return text_member(answer, {token_field.c_str()});
      },
      net::RepeatedToken::ends_listing);
}

}  // namespace veydrin::aws
