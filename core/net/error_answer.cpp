#include "core/net/error_answer.h"

#include "core/json/value.h"
#include "core/net/bearer_api.h"

namespace veydrin::net {
namespace {

std::string text_member(const json::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

}  // namespace

std::optional<ErrorAnswer> read_error_answer(std::string_view body) {
  json::Value value;
  try {
    value = json::parse(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  auto error = value.find("error");
  if (error == value.end()) return std::nullopt;
  if (error->is_string()) return ErrorAnswer{error->get<std::string>(), text_member(value, "error_description")};
  if (!error->is_object()) return std::nullopt;
  // Google puts its symbolic code in `status` and the HTTP status in `code`: the symbol says more.
  std::string code = text_member(*error, "status");
  if (code.empty()) code = text_member(*error, "code");
  return ErrorAnswer{std::move(code), text_member(*error, "message")};
}

Error service_error(std::string_view provider, std::string_view path, long status, std::string_view body) {
  auto answer = read_error_answer(body);
  if (!answer)
    return Error(ErrorKind::service, api_failure_text(provider, path, status, body), static_cast<int>(status));
  std::string said = answer->code.empty()      ? answer->message
                     : answer->message.empty() ? answer->code
                                               : answer->code + ": " + answer->message;
  return Error(ErrorKind::service, api_failure_text(provider, path, status, said), static_cast<int>(status),
               answer->code);
}

}  // namespace veydrin::net
