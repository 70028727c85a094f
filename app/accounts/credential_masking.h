#pragma once
// Masking of secrets before a value leaves the program in a listing, a log or an error.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veydrin::accounts {

// Up to 6 characters: "***"; longer: first 3 and last 2 characters around "***".
std::string mask_secret_value(std::string_view value);
bool is_sensitive_credential_key(std::string_view name);
// Whether a member of that name (exact) holds a secret its name does not tell: a provider's
// signing key called "consumer_key".
bool is_marked_secret_field(std::string_view name);
// Masks every member whose name marks it as a secret (or that is marked so above), at any depth.
nlohmann::json mask_credentials_value(const std::optional<std::string>& key, const nlohmann::json& value);
// Credentials text as the listings show it: a JSON object masked, or {"raw": masked text} for
// anything else (text that is not JSON, and JSON that is not an object).
nlohmann::json mask_credentials_text(std::string_view credentials);
// Whether an edited secret is only the masked form of the stored one, so the stored one stays.
bool is_unchanged_mask(std::string_view edited, std::string_view stored);

// A URL whose path or query is the secret (webhooks): scheme and host only, then "/***".
// Text without "://" is masked as a plain secret.
std::string mask_webhook_url(std::string_view url);

// A masked secret stands for the stored one only while every address it goes to stays: an
// edit that changes an address member (an endpoint, URL, URI, host, port, server or domain, at
// any depth of the same object) and sends a masked secret back is refused with this text, so a
// stored secret is never sent to an address its owner did not give it with.
inline constexpr std::string_view kSecretAddressChangedText = "Enter the secret again: the address changed.";
class SecretAddressChanged : public std::runtime_error {
 public:
  SecretAddressChanged() : std::runtime_error(std::string(kSecretAddressChangedText)) {}
};

// Account credentials as listings hand them out: a JSON object with its secret members masked
// (compact text), or a bare token masked.
std::string mask_credentials_listing(std::string_view credentials);
// The credentials an edit means: every member (or the bare token) that comes back exactly as
// the listing masked it takes the stored value; everything the user changed stays as sent.
// Throws SecretAddressChanged when a secret would be put back while an address changed.
std::string resolve_masked_credentials(std::string_view edited, std::string_view stored);
// The same for a saved account edited or tested under a provider. A provider change counts as
// an address change: another provider's requests go to other hosts, so an edit for another
// provider that would put a stored secret back is refused (SecretAddressChanged), and text with
// nothing masked in it is taken as sent.
std::string resolve_masked_account_credentials(std::string_view provider, std::string_view edited,
                                               std::string_view saved_provider, std::string_view saved);

// A secret text of any shape (channel settings, secret settings): a JSON object or array with
// its secret members and its URLs (`url` and webhook members) masked, a URL as
// mask_webhook_url, any other text as a plain secret.
std::string mask_secret_text(std::string_view text);
// A channel's `config` as the local API answers it: a JSON object with its secret members and
// its top-level `url` masked as plain secrets (compact, keys in byte order); any other text
// masked whole as a plain secret.
std::string mask_channel_config(std::string_view config);
// The inverse for an edit, as resolve_masked_credentials, for either masked form above, with the
// same refusal when an address changed.
std::string resolve_masked_secret_text(std::string_view edited, std::string_view stored);

// The AI key is kept with the endpoint it was entered for, as {"api_key": ..., "endpoint": ...},
// so that it is only ever sent there: its masked form sent back keeps the stored key for the same
// endpoint only (else SecretAddressChanged). A key kept bare, before keys named their endpoint,
// has none to match: its masked form in a record is refused the same way.
std::string resolve_masked_ai_key(std::string_view edited, std::string_view stored);

}  // namespace veydrin::accounts
