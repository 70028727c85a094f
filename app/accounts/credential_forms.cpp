#include "app/accounts/credential_forms.h"

#include <stdexcept>

#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {
namespace {

// A member counts when it is a JSON text; anything else takes the field's default.
void read_members(const ProviderCredentialForm& form, const json::Value& value, CredentialFields& out) {
  for (const auto& field : form.fields) {
    const json::Value* member = nullptr;
    if (value.is_object()) {
      auto it = value.find(std::string(field.name));
      if (it != value.end() && it->is_string()) member = &*it;
    }
    out.set(field.name, member ? member->get<std::string>() : std::string(field.default_value));
  }
}

// A record whose members are all required texts, as an object or as an array in field order.
bool read_typed_record(const ProviderCredentialForm& form, const json::Value& value, CredentialFields& out) {
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const json::Value* member = nullptr;
    if (value.is_object()) {
      auto it = value.find(std::string(form.fields[i].name));
      if (it != value.end()) member = &*it;
    } else if (value.is_array()) {
      if (value.size() != form.fields.size()) return false;
      member = &value[i];
    }
    if (!member || !member->is_string()) return false;
    out.set(form.fields[i].name, member->get<std::string>());
  }
  return true;
}

void read_fallback(const ProviderCredentialForm& form, std::string_view text, CredentialFields& out) {
  for (const auto& field : form.fields) out.set(field.name, "");
  switch (form.fallback) {
    case TokenFallback::trimmed_text:
      out.set(form.fields[0].name, std::string(text::trim(text)));
      break;
    case TokenFallback::whole_text:
      out.set(form.fields[0].name, std::string(text));
      break;
    case TokenFallback::user_colon_password: {
      auto colon = text.find(':');
      out.set(form.fields[0].name, std::string(text.substr(0, colon)));
      out.set(form.fields[1].name, colon == std::string_view::npos ? "" : std::string(text.substr(colon + 1)));
      break;
    }
    case TokenFallback::none:
      break;
  }
}

}  // namespace

void CredentialFields::set(std::string_view name, std::string value) {
  for (auto& [n, v] : values_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::string(name), std::move(value));
}

const std::string& CredentialFields::get(std::string_view name) const {
  static const std::string empty;
  for (const auto& [n, v] : values_)
    if (n == name) return v;
  return empty;
}

CredentialFields read_credentials(const ProviderCredentialForm& form, std::string_view text) {
  CredentialFields out;
  if (form.reading == CredentialReading::bare_token) {
    out.set(form.fields[0].name, std::string(text));
    return out;
  }
  std::optional<json::Value> value;
  try {
    value = json::parse(text);
  } catch (const json::Error&) {
  }
  switch (form.reading) {
    case CredentialReading::typed_record:
      if (!value || !read_typed_record(form, *value, out)) throw std::runtime_error(std::string(form.invalid_text));
      return out;
    case CredentialReading::json_object:
      if (!value) throw std::runtime_error(std::string(form.invalid_text));
      read_members(form, *value, out);
      return out;
    case CredentialReading::json_or_token:
      if (value) {
        read_members(form, *value, out);
      } else {
        read_fallback(form, text, out);
      }
      return out;
    case CredentialReading::bare_token:
      break;
  }
  return out;
}

std::string fill_placeholder(std::string_view text, std::string_view value) {
  auto at = text.find("{}");
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at)) + std::string(value) + std::string(text.substr(at + 2));
}

}  // namespace veydrin::accounts
