#pragma once
// How a provider's account credentials are written, and how a credential text is read by it:
// which JSON members, their defaults, the fallback for text that is not JSON, and the texts its
// connection test answers. Each provider's description (app/providers/<name>.cpp) gives its form;
// the scan, the connection test and the cleanup read the account's fields by it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veydrin::accounts {

enum class CredentialReading {
  json_object,    // members of a JSON object; text that is not JSON is refused
  json_or_token,  // members of a JSON object; other text is read by the fallback
  bare_token,     // the whole text, never read as JSON
  typed_record,   // a JSON object (or array) whose members are all required texts
};

enum class TokenFallback {
  none,
  trimmed_text,        // the first field is the text trimmed
  whole_text,          // the first field is the text as it stands
  user_colon_password  // first field before the first colon, second field the rest
};

struct CredentialField {
  std::string_view name;
  std::string_view default_value = {};  // for a missing member or one that is not a text
};

struct ProviderCredentialForm {
  CredentialReading reading;
  std::vector<CredentialField> fields;
  TokenFallback fallback = TokenFallback::none;
  std::string_view success_text;       // "{}" takes the probe's detail where a provider has one
  std::string_view failure_text;       // "{}" takes the probe's error message
  std::string_view invalid_text = {};  // text that cannot be read
};

class CredentialFields {
 public:
  void set(std::string_view name, std::string value);
  // The field's value; the empty text for a field the form does not have.
  const std::string& get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& all() const { return values_; }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// Reads a credential text by its form; throws std::runtime_error with the form's invalid text.
CredentialFields read_credentials(const ProviderCredentialForm& form, std::string_view text);

// "{}" in a message template filled with a value.
std::string fill_placeholder(std::string_view text, std::string_view value);

}  // namespace veydrin::accounts
