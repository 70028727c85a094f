#pragma once
// Reading a request body as a record, with the readers' plain-text refusals: a body without a
// JSON content type (415), past the limit (413), not JSON (400), or not the record (422).
#include <optional>
#include <string>
#include <variant>

#include "app/api/api_message.h"
#include "app/api/error_answers.h"
#include "core/json/codec.h"
#include "core/json/error.h"

namespace veydrin::api {

// "application/json" with or without parameters, or "application/<anything>+json".
bool has_json_content_type(const ApiRequest& request);

// Whether the text is well-formed JSON; the reader's description of the fault when not.
std::optional<std::string> json_syntax_fault(std::string_view text);

template <class T>
std::variant<T, ApiResponse> read_json_body(const ApiRequest& request) {
  if (!has_json_content_type(request)) return json_content_type_refusal();
  if (request.body_too_large) return body_too_large_refusal();
  try {
    return json::from_text<T>(request.body);
  } catch (const json::Error& e) {
    if (auto syntax = json_syntax_fault(request.body)) return json_syntax_refusal(*syntax);
    return json_shape_refusal(e.text());
  }
}

// An optional body: anything that cannot be read as T counts as no body.
template <class T>
std::optional<T> read_optional_json_body(const ApiRequest& request) {
  auto read = read_json_body<T>(request);
  if (auto* value = std::get_if<T>(&read)) return std::move(*value);
  return std::nullopt;
}

}  // namespace veydrin::api
