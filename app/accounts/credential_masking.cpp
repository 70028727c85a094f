#include "app/accounts/credential_masking.h"

#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {

std::string mask_secret_value(std::string_view value) {
  value = text::trim(value);
  if (value.empty()) return "";
  std::size_t count = text::char_count(value);
  if (count <= 6) return "***";
  auto head = text::take_chars(value, 3);
  // The last two characters: skip all but two from the front.
  std::string_view rest = value.substr(text::take_chars(value, count - 2).size());
  return std::string(head) + "***" + std::string(rest);
}

bool is_sensitive_credential_key(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* word : {"secret", "token", "password", "private", "credential", "access_key", "api_key",
                           "client_secret"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

json::Value mask_credentials_value(const std::optional<std::string>& key, const json::Value& value) {
  if (value.is_string()) {
    if (key && is_sensitive_credential_key(*key)) return mask_secret_value(value.get_ref<const std::string&>());
    return value;
  }
  if (value.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& item : value) out.push_back(mask_credentials_value(key, item));
    return out;
  }
  if (value.is_object()) {
    json::Value out = json::Value::object();
    for (const auto& [name, member] : value.items()) {
      if (!is_sensitive_credential_key(name)) {
        out[name] = mask_credentials_value(name, member);
      } else if (member.is_string()) {
        out[name] = mask_secret_value(member.get_ref<const std::string&>());
      } else {
        out[name] = "***";
      }
    }
    return out;
  }
  return value;
}

json::Value mask_credentials_text(std::string_view credentials) {
  try {
    return mask_credentials_value(std::nullopt, json::parse(credentials));
  } catch (const json::Error&) {
    return json::Value{{"raw", mask_secret_value(credentials)}};
  }
}

bool is_unchanged_mask(std::string_view edited, std::string_view stored) {
  return !text::is_blank(stored) && edited == mask_secret_value(stored);
}

}  // namespace veydrin::accounts
