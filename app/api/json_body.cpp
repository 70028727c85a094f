#include "app/api/json_body.h"

#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

bool has_json_content_type(const ApiRequest& request) {
  const std::string* value = request.header("content-type");
  if (!value) return false;
  const std::string_view mime = text::trim(std::string_view(*value).substr(0, value->find(';')));
  if (text::equals_ignore_ascii_case(mime, "application/json")) return true;
  constexpr std::string_view type = "application/", suffix = "+json";
  return mime.size() > type.size() + suffix.size() &&
         text::equals_ignore_ascii_case(mime.substr(0, type.size()), type) &&
         text::equals_ignore_ascii_case(mime.substr(mime.size() - suffix.size()), suffix) &&
         mime.find('/', type.size()) == std::string_view::npos;
}

std::optional<std::string> json_syntax_fault(std::string_view text) {
  try {
    (void)json::parse(text);
    return std::nullopt;
  } catch (const json::Error& e) {
    return e.text();
  }
}

}  // namespace veydrin::api
