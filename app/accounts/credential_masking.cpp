#include "app/accounts/credential_masking.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {
namespace {

// The credential members that hold a secret under a name that does not say so: OVHcloud's
// consumer key signs every request.
constexpr std::string_view kSecretsNamedOtherwise[] = {"consumer_key"};

// A member that holds a secret: by its name, or marked so in a provider's credential form.
bool is_secret_member(std::string_view name) {
  return is_sensitive_credential_key(name) || is_marked_secret_field(name);
}

}  // namespace

bool is_marked_secret_field(std::string_view name) {
  return std::find(std::begin(kSecretsNamedOtherwise), std::end(kSecretsNamedOtherwise), name) !=
         std::end(kSecretsNamedOtherwise);
}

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
  std::string lower = text::to_lower_ascii(name);
  for (const char* word :
       {"secret", "token", "password", "private", "credential", "access_key", "api_key", "client_secret"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

json::Value mask_credentials_value(const std::optional<std::string>& key, const json::Value& value) {
  if (value.is_string()) {
    if (key && is_secret_member(*key)) return mask_secret_value(value.get_ref<const std::string&>());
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
      if (!is_secret_member(name)) {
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
    json::Value value = json::parse(credentials);
    // A bare token may read as a JSON number or string: only an object has members to keep.
    if (value.is_object()) return mask_credentials_value(std::nullopt, value);
  } catch (const json::Error&) {
  }
  return json::Value{{"raw", mask_secret_value(credentials)}};
}

bool is_unchanged_mask(std::string_view edited, std::string_view stored) {
  return !text::is_blank(stored) && edited == mask_secret_value(stored);
}

std::string mask_webhook_url(std::string_view url) {
  url = text::trim(url);
  auto separator = url.find("://");
  if (separator == std::string_view::npos) return mask_secret_value(url);
  std::string_view rest = url.substr(separator + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return std::string(url.substr(0, separator)) + "://" + std::string(authority) + "/***";
}

namespace {

using ValueMask = json::Value (*)(const json::Value&);

json::Value mask_credential_members(const json::Value& value) { return mask_credentials_value(std::nullopt, value); }

bool is_url_member(std::string_view name) {
  std::string lower = text::to_lower_ascii(name);
  return lower == "url" || lower.ends_with("_url") || lower.find("webhook") != std::string::npos;
}

json::Value mask_secret_members(const json::Value& value) {
  if (value.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& item : value) out.push_back(mask_secret_members(item));
    return out;
  }
  if (!value.is_object()) return value;
  json::Value out = json::Value::object();
  for (const auto& [name, member] : value.items()) {
    if (is_url_member(name) && member.is_string()) {
      out[name] = mask_webhook_url(member.get_ref<const std::string&>());
    } else if (is_secret_member(name)) {
      out[name] = member.is_string() ? json::Value(mask_secret_value(member.get_ref<const std::string&>()))
                                     : json::Value("***");
    } else {
      out[name] = mask_secret_members(member);
    }
  }
  return out;
}

// The secret members, then the top-level `url` masked as a plain secret.
json::Value mask_channel_members(const json::Value& value) {
  json::Value out = mask_credentials_value(std::nullopt, value);
  if (auto url = value.find("url"); url != value.end() && url->is_string())
    out["url"] = mask_secret_value(url->get_ref<const std::string&>());
  return out;
}

std::optional<json::Value> parse_structured(std::string_view text, bool arrays_too) {
  try {
    json::Value value = json::parse(text);
    if (value.is_object() || (arrays_too && value.is_array())) return value;
  } catch (const json::Error&) {
  }
  return std::nullopt;
}

// Whether a member's name marks it as an address: one of its words (split at any character
// but a letter or digit, and where a lower-case letter or digit meets an upper-case one) is
// endpoint, url, uri, host, hostname, port, server or domain, or a plural of one.
bool is_address_member(std::string_view name) {
  static constexpr std::string_view address_words[] = {
      "endpoint", "endpoints", "url",  "urls",  "uri",    "uris",    "host",   "hosts",
      "hostname", "hostnames", "port", "ports", "server", "servers", "domain", "domains"};
  auto is_lower_or_digit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  std::string word;
  auto word_ends = [&] {
    bool address = std::find(std::begin(address_words), std::end(address_words), word) != std::end(address_words);
    word.clear();
    return address;
  };
  char previous = 0;
  for (char c : name) {
    const bool upper = c >= 'A' && c <= 'Z';
    if (!upper && !is_lower_or_digit(c)) {
      if (word_ends()) return true;
    } else {
      if (upper && is_lower_or_digit(previous) && word_ends()) return true;
      word += upper ? static_cast<char>(c + 32) : c;
    }
    previous = c;
  }
  return word_ends();
}

using AddressMembers = std::vector<std::pair<std::string, json::Value>>;

// The address members of an object and of the objects inside it, by their paths. Arrays are
// not entered: each of their objects is judged on its own.
void collect_addresses(const json::Value& object, const std::string& prefix, AddressMembers& out) {
  for (const auto& [name, member] : object.items()) {
    if (is_address_member(name))
      out.emplace_back(prefix + name, member);
    else if (member.is_object())
      collect_addresses(member, prefix + name + ".", out);
  }
}

AddressMembers addresses_of(const json::Value& object) {
  AddressMembers out;
  collect_addresses(object, "", out);
  return out;
}

// Every object in which a masked secret was put back (where what was sent and what it means
// differ) keeps the addresses of the stored one.
void check_addresses_kept(const json::Value& sent, const json::Value& meant, const json::Value& stored) {
  if (sent == meant) return;
  if (meant.is_object() && sent.is_object() && stored.is_object()) {
    if (addresses_of(meant) != addresses_of(stored)) throw SecretAddressChanged();
    for (const auto& [name, member] : meant.items()) {
      auto s = stored.find(name);
      auto o = sent.find(name);
      if (s != stored.end() && o != sent.end()) check_addresses_kept(*o, member, *s);
    }
  } else if (meant.is_array() && sent.is_array() && stored.is_array() && meant.size() == sent.size() &&
             meant.size() == stored.size()) {
    for (std::size_t i = 0; i < meant.size(); ++i) check_addresses_kept(sent[i], meant[i], stored[i]);
  }
}

// `meant`, the edit with the stored secrets put back, once its addresses are checked.
std::string with_addresses_checked(std::string_view edited, std::string meant, std::string_view stored) {
  if (meant == edited) return meant;
  auto sent_value = parse_structured(edited, true);
  auto meant_value = parse_structured(meant, true);
  auto stored_value = parse_structured(stored, true);
  if (sent_value && meant_value && stored_value) check_addresses_kept(*sent_value, *meant_value, *stored_value);
  return meant;
}

// Puts the stored member back wherever the edit holds exactly its masked form; answers whether
// anything was put back.
bool restore_masked(json::Value& edited, const json::Value& stored, const json::Value& masked) {
  bool restored = false;
  auto visit = [&](json::Value& e, const json::Value& s, const json::Value& m) {
    if (m != s && e == m) {
      e = s;
      restored = true;
    } else if ((e.is_object() && s.is_object() && m.is_object()) || (e.is_array() && s.is_array() && m.is_array())) {
      restored = restore_masked(e, s, m) || restored;
    }
  };
  if (edited.is_object()) {
    for (auto& [name, member] : edited.items()) {
      auto s = stored.find(name);
      auto m = masked.find(name);
      if (s != stored.end() && m != masked.end()) visit(member, *s, *m);
    }
  } else if (edited.is_array() && edited.size() == stored.size() && stored.size() == masked.size()) {
    for (std::size_t i = 0; i < edited.size(); ++i) visit(edited[i], stored[i], masked[i]);
  }
  return restored;
}

std::string mask_text(std::string_view text, ValueMask mask, bool arrays_too) {
  if (auto value = parse_structured(text, arrays_too)) return json::dump(mask(*value));
  return mask_secret_value(text);
}

std::string resolve_text(std::string_view edited, std::string_view stored, ValueMask mask, bool arrays_too,
                         std::string (*mask_plain)(std::string_view)) {
  if (edited == stored) return std::string(stored);
  auto edited_value = parse_structured(edited, arrays_too);
  auto stored_value = parse_structured(stored, arrays_too);
  if (edited_value && stored_value) {
    if (!restore_masked(*edited_value, *stored_value, mask(*stored_value))) return std::string(edited);
    // Nothing edited but the masks: the stored text as it was.
    return *edited_value == *stored_value ? std::string(stored) : json::dump(*edited_value);
  }
  if (!stored_value && !text::is_blank(stored) && edited == mask_plain(stored)) return std::string(stored);
  return std::string(edited);
}

std::string mask_plain_secret(std::string_view text) {
  return text::trim(text).find("://") != std::string_view::npos ? mask_webhook_url(text) : mask_secret_value(text);
}

}  // namespace

std::string mask_credentials_listing(std::string_view credentials) {
  return mask_text(credentials, mask_credential_members, false);
}

std::string resolve_masked_credentials(std::string_view edited, std::string_view stored) {
  return with_addresses_checked(edited, resolve_text(edited, stored, mask_credential_members, false, mask_secret_value),
                                stored);
}

std::string resolve_masked_account_credentials(std::string_view provider, std::string_view edited,
                                               std::string_view saved_provider, std::string_view saved) {
  if (provider == saved_provider) return resolve_masked_credentials(edited, saved);
  if (resolve_text(edited, saved, mask_credential_members, false, mask_secret_value) != edited)
    throw SecretAddressChanged();
  return std::string(edited);
}

std::string mask_secret_text(std::string_view text) {
  if (auto value = parse_structured(text, true)) return json::dump(mask_secret_members(*value));
  return mask_plain_secret(text);
}

std::string resolve_masked_secret_text(std::string_view edited, std::string_view stored) {
  const std::string listed = resolve_text(edited, stored, mask_secret_members, true, mask_plain_secret);
  return with_addresses_checked(edited, resolve_text(listed, stored, mask_channel_members, false, mask_secret_value),
                                stored);
}

std::string mask_channel_config(std::string_view config) { return mask_text(config, mask_channel_members, false); }

std::string resolve_masked_ai_key(std::string_view edited, std::string_view stored) {
  const auto record = parse_structured(edited, false);
  if (record && !text::is_blank(stored) && !parse_structured(stored, false)) {
    for (const auto& [name, member] : record->items())
      if (member.is_string() && member.get_ref<const std::string&>() == mask_plain_secret(stored))
        throw SecretAddressChanged();
  }
  return resolve_masked_secret_text(edited, stored);
}

}  // namespace veydrin::accounts
