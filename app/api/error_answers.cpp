#include "app/api/error_answers.h"

#include "core/json/writer.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {
constexpr std::string_view rate_limited_prefix = "rate_limited:";
}

ApiResponse json_answer(std::string body, int status) {
  return ApiResponse{.status = status, .content_type = "application/json", .body = std::move(body)};
}

ApiResponse api_error(int status, std::string_view message) {
  std::string body = "{\"error\":";
  json::append_quoted(body, message);
  body.push_back('}');
  return json_answer(std::move(body), status);
}

ApiResponse scan_queue_error_response(std::string_view error_text) {
  if (error_text.size() >= rate_limited_prefix.size() && error_text.starts_with(rate_limited_prefix)) {
    return api_error(429, text::trim(error_text.substr(rate_limited_prefix.size())));
  }
  return api_error(400, error_text);
}

ApiResponse plain_text_answer(int status, std::string body) {
  return ApiResponse{.status = status, .content_type = "text/plain; charset=utf-8", .body = std::move(body)};
}

ApiResponse body_too_large_refusal() {
  return plain_text_answer(413, "Failed to buffer the request body: length limit exceeded");
}

ApiResponse json_content_type_refusal() {
  return plain_text_answer(415, "Expected request with `Content-Type: application/json`");
}

ApiResponse json_syntax_refusal(std::string_view why) {
  return plain_text_answer(400, "Failed to parse the request body as JSON: " + std::string(why));
}

ApiResponse json_shape_refusal(std::string_view why) {
  return plain_text_answer(422, "Failed to deserialize the JSON body into the target type: " + std::string(why));
}

ApiResponse query_refusal(std::string_view why) {
  return plain_text_answer(400, "Failed to deserialize query string: " + std::string(why));
}

ApiResponse path_refusal(std::string_view why) { return plain_text_answer(400, "Invalid URL: " + std::string(why)); }

}  // namespace veydrin::api
