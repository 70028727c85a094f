#pragma once
// Masking of secrets before a value leaves the program in a listing, a log or an error.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace veydrin::accounts {

// Up to 6 characters: "***"; longer: first 3 and last 2 characters around "***".
std::string mask_secret_value(std::string_view value);
bool is_sensitive_credential_key(std::string_view name);
// Masks every member whose name marks it as a secret, at any depth.
nlohmann::json mask_credentials_value(const std::optional<std::string>& key, const nlohmann::json& value);
// Credentials text as the listings show it: masked JSON, or {"raw": masked text}.
nlohmann::json mask_credentials_text(std::string_view credentials);
// Whether an edited secret is only the masked form of the stored one, so the stored one stays.
bool is_unchanged_mask(std::string_view edited, std::string_view stored);

}  // namespace veydrin::accounts
