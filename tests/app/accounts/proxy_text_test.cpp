#include <gtest/gtest.h>

#include "app/accounts/connection_failure.h"
#include "app/accounts/credential_forms.h"
#include "app/accounts/credential_masking.h"
#include "app/accounts/proxy_url.h"
#include "core/json/value.h"

namespace veydrin::accounts {
namespace {

TEST(ProxyUrl, NormalisesModesAndChoices) {
  EXPECT_EQ(normalize_proxy_mode("  Custom "), "custom");
  EXPECT_EQ(normalize_proxy_mode("socks"), "none");
  EXPECT_EQ(normalize_proxy_mode(""), "none");
  EXPECT_EQ(normalize_proxy_mode("SYSTEM"), "system");
  EXPECT_EQ(normalize_account_proxy_choice(std::nullopt), "__direct__");
  EXPECT_EQ(normalize_account_proxy_choice(""), "__direct__");
  EXPECT_EQ(normalize_account_proxy_choice(" \u3000 "), "__direct__");
  EXPECT_EQ(normalize_account_proxy_choice("  __global__ "), "__global__");
  EXPECT_EQ(normalize_custom_proxy_url(" http://h:1 "), "http://h:1");
}

TEST(ProxyUrl, ComposesFromParts) {
  struct Case {
    const char* protocol;
    const char* host;
    std::int64_t port;
    std::optional<std::string> user, password;
    const char* expected;
  };
  const Case cases[] = {
      {"socks5", "::1", 1080, std::nullopt, std::nullopt, "socks5://[::1]:1080"},
      {"socks5", "[::1]", 1080, std::nullopt, std::nullopt, "socks5://[::1]:1080"},
      {"http", "proxy", 8080, "  ", "secret", "http://proxy:8080"},
      {"http", "proxy", 8080, "a b", std::nullopt, "http://a%20b@proxy:8080"},
      {"http", "proxy", 8080, "u@x:y/z", "p@:/", "http://u%40x%3Ay%2Fz:p%40%3A%2F@proxy:8080"},
      {"https", "proxy", 3128, " user ", "  ", "https://user@proxy:3128"},
      {"http", "proxy", 80, "é", "~._-", "http://%C3%A9:~._-@proxy:80"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compose_proxy_url_from_parts(c.protocol, c.host, c.port, c.user, c.password), c.expected);
}

TEST(ProxyUrl, SchemeMaskAndDisplay) {
  EXPECT_EQ(proxy_scheme_from_url("  HTTPS://proxyhost:8080 "), "https");
  EXPECT_EQ(proxy_scheme_from_url("proxyhost:8080"), std::nullopt);
  EXPECT_EQ(proxy_scheme_from_url("://x"), "");
  EXPECT_EQ(proxy_scheme_from_url("  "), std::nullopt);

  struct Case {
    const char* url;
    const char* masked;
  };
  const Case cases[] = {
      {"http://user:pa@ss@proxyhost:8080/path?q=1", "http://proxyhost:8080"},
      {"socks5://user:pw@/", "socks5://***"},
      {"user:pw@proxyhost:3128", "proxyhost:3128"},
      {"   ", ""},
      {"user@/x", "***"},
      {"http://[::1]:1080", "http://[::1]:1080"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_proxy_url(c.url), c.masked) << c.url;

  EXPECT_EQ(proxy_endpoint_display("system", "http://h:1"), "-");
  EXPECT_EQ(proxy_endpoint_display("custom", "  "), "-");
  EXPECT_EQ(proxy_endpoint_display("custom", "http://u:p@h:1"), "http://h:1");
}

TEST(ProxyUrl, RegionHint) {
  EXPECT_EQ(extract_aws_region_hint(R"({"region":"  ","aws_region":"eu-west-1"})"), "eu-west-1");
  EXPECT_EQ(extract_aws_region_hint(R"({"region":5})"), std::nullopt);
  EXPECT_EQ(extract_aws_region_hint(R"({"region_id":" cn-hangzhou "})"), "cn-hangzhou");
  EXPECT_EQ(extract_aws_region_hint("not json"), std::nullopt);
  EXPECT_EQ(extract_aws_region_hint(R"(["us-east-1"])"), std::nullopt);
}

TEST(ConnectionFailure, MessageAndTransportDetail) {
  EXPECT_EQ(format_connection_failure_message("AWS", "provider_auth", "invalid_credentials", "custom",
                                              "http://user:pass@proxyhost:8080", "Check keys"),
            "AWS connection failed. Stage: provider_auth | Reason: invalid_credentials | Proxy: custom / "
            "http://proxyhost:8080 | Check keys");
  EXPECT_EQ(format_connection_failure_message("AWS", "s", "r", "none", std::nullopt, "h"),
            "AWS connection failed. Stage: s | Reason: r | Proxy: none / - | h");
  EXPECT_EQ(format_connection_failure_message("AWS", "s", "r", "custom", " ", "h"),
            "AWS connection failed. Stage: s | Reason: r | Proxy: custom / - | h");

  struct Case {
    const char* error;
    const char* expected;
  };
  const Case cases[] = {
      {"No connection could be made because the target machine actively refused it. (os error 10061)",
       "Connection refused by target host"},
      {"由于目标计算机积极拒绝，无法连接。 (os error 10061)", "Connection refused by target host"},
      {"operation timed out after connection refused", "Connection refused by target host"},
      {"Operation TIMED OUT", "Connection timed out"},
      {"failed in the middle of ondnsx", "DNS resolution failed"},
      {"An existing connection was forcibly closed", "Connection reset by peer"},
      {"Network is unreachable", "Network unreachable"},
      {"   ", "Unknown network transport error"},
      {"  Proxy handshake failed ", "Proxy handshake failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_transport_error_detail(c.error), c.expected) << c.error;
}

TEST(CredentialMasking, SecretValues) {
  struct Case {
    const char* value;
    const char* masked;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"abc", "***"},
      {"abcdef", "***"},
      {"abcdefg", "abc***fg"},
      {"  abcdefgh  ", "abc***gh"},
      {"éééééé", "***"},
      {"éàüöñçx", "éàü***çx"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_secret_value(c.value), c.masked) << c.value;
}

TEST(CredentialMasking, SensitiveKeysAndNestedValues) {
  for (const char* key : {"client_secret", "Password", "API_KEY", "aws_secret_access_key", "private_key",
                          "x-auth-token", "SecretAccessKey", "x-api_key", "PrivateKey", "secretAccessKey"})
    EXPECT_TRUE(is_sensitive_credential_key(key)) << key;
  for (const char* key : {"client_id", "tenant_id", "region", "project_id", "key", "accessKeyId", "apiKey", ""})
    EXPECT_FALSE(is_sensitive_credential_key(key)) << key;

  auto input = json::parse(
      R"({"client_secret":"0123456789","region":"eu","token":5,"password":null,"api_key":["a"],)"
      R"("private":{"x":1},"short_secret":"abc","blank_token":"  ","nested":{"items":[{"secret":"0123456789","id":"i"}]},)"
      R"("list":["0123456789"]})");
  EXPECT_EQ(json::dump(mask_credentials_value(std::nullopt, input)),
            R"({"api_key":"***","blank_token":"","client_secret":"012***89","list":["0123456789"],)"
            R"("nested":{"items":[{"id":"i","secret":"012***89"}]},"password":"***","private":"***","region":"eu",)"
            R"("short_secret":"***","token":"***"})");
  EXPECT_EQ(mask_credentials_value(std::nullopt, json::parse(R"("top-level secret")")), "top-level secret");
  EXPECT_EQ(mask_credentials_value("secret", json::parse(R"(["0123456789"])")), json::parse(R"(["012***89"])"));
  EXPECT_EQ(json::dump(mask_credentials_text("dop_v1_0123456789")), R"({"raw":"dop***89"})");
  EXPECT_TRUE(is_unchanged_mask("abc***fg", "abcdefg"));
  EXPECT_FALSE(is_unchanged_mask("***", ""));
}

TEST(CredentialMasking, MaskedEditsResolveToTheStoredSecrets) {
  const std::string stored =
      R"({"hooks":[{"url":"https://h.example/a/b","secret":"0123456789"}],"token":7,"name":"n"})";
  EXPECT_EQ(mask_secret_text(stored),
            R"({"hooks":[{"secret":"012***89","url":"https://h.example/***"}],"name":"n","token":"***"})");
  EXPECT_EQ(mask_webhook_url(" https://user:pw@h.example:8443/path?q#f "), "https://h.example:8443/***");
  EXPECT_EQ(mask_webhook_url("no-scheme-secret"), "no-***et");
  struct Case {
    std::string edited, expected;
  } cases[] = {
      {mask_secret_text(stored), stored},
      // Edited around the masked members; members the edit dropped stay dropped.
      {R"({"hooks":[{"url":"https://h.example/***","secret":"012***89"}],"token":"***","name":"m"})",
       R"({"hooks":[{"secret":"0123456789","url":"https://h.example/a/b"}],"name":"m","token":7})"},
      {R"({"hooks":[{"url":"https://h.example/***"}]})", R"({"hooks":[{"url":"https://h.example/a/b"}]})"},
      // A changed element count or a new value is taken as sent.
      {R"({"hooks":[],"token":"***"})", R"({"hooks":[],"token":7})"},
      {R"({"token":"new"})", R"({"token":"new"})"},
      {R"({"token" : "new"})", R"({"token" : "new"})"},
      {"012***89", "012***89"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_masked_secret_text(c.edited, stored), c.expected) << c.edited;
  EXPECT_EQ(resolve_masked_secret_text("https://h.example/***", "https://h.example/x/y"), "https://h.example/x/y");
  EXPECT_EQ(resolve_masked_credentials("abc***fg", "abcdefg"), "abcdefg");
  EXPECT_EQ(resolve_masked_credentials("***", ""), "***");
  EXPECT_EQ(resolve_masked_credentials(R"({"url":"https://h.example/***"})", R"({"url":"https://h.example/a"})"),
            R"({"url":"https://h.example/***"})")
      << "account credentials do not mask URLs";
}

TEST(CredentialMasking, AMaskedSecretStandsForTheStoredOneOnlyWhileItsAddressesStay) {
  struct Case {
    std::string member;
    bool address;
  } cases[] = {
      {"endpoint", true}, {"cos_endpoint", true},    {"token_uri", true}, {"baseURL", true},
      {"apiUrl", true},   {"smtp-host", true},       {"hostName", true},  {"PORT", true},
      {"servers", true},  {"universe_domain", true}, {"region", false},   {"project_id", false},
      {"support", false}, {"report", false},         {"ghost", false},    {"curly", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const json::Value stored = {{"token", "0123456789"}, {c.member, "a"}};
    const json::Value edited = {{"token", "012***89"}, {c.member, "b"}};
    if (c.address) {
      EXPECT_THROW(resolve_masked_credentials(json::dump(edited), json::dump(stored)), SecretAddressChanged);
      EXPECT_THROW(resolve_masked_secret_text(json::dump(edited), json::dump(stored)), SecretAddressChanged);
    } else {
      const json::Value meant = {{"token", "0123456789"}, {c.member, "b"}};
      EXPECT_EQ(resolve_masked_credentials(json::dump(edited), json::dump(stored)), json::dump(meant));
    }
    // A secret entered again may go to any address.
    const json::Value fresh = {{"token", "fresh-secret"}, {c.member, "b"}};
    EXPECT_EQ(resolve_masked_credentials(json::dump(fresh), json::dump(stored)), json::dump(fresh));
  }
  try {
    resolve_masked_credentials(R"({"token":"012***89"})", R"({"token":"0123456789","endpoint":"https://e"})");
    ADD_FAILURE();
  } catch (const SecretAddressChanged& refusal) {
    EXPECT_STREQ(refusal.what(), "Enter the secret again: the address changed.");
  }
}

TEST(CredentialMasking, TextsThatAreNotObjectsAreMaskedWhole) {
  struct Case {
    std::string credentials, masked;
  } cases[] = {
      {"dop_v1_0123456789", R"({"raw":"dop***89"})"},
      {R"("quoted-token-0123")", R"({"raw":"\"qu***3\""})"},
      {"  12345678901234 ", R"({"raw":"123***34"})"},
      {R"(["0123456789"])", R"({"raw":"[\"0***\"]"})"},
      {"true", R"({"raw":"***"})"},
      {"", R"({"raw":""})"},
      {R"({"a":{"b":[{"password":"0123456789"}]},"n":1.5})", R"({"a":{"b":[{"password":"012***89"}]},"n":1.5})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::dump(mask_credentials_text(c.credentials)), c.masked) << c.credentials;
}

TEST(CredentialMasking, FormFieldsMarkedSecretAreMaskedWhateverTheirName) {
  EXPECT_TRUE(is_marked_secret_field("consumer_key"));
  EXPECT_FALSE(is_marked_secret_field("application_key"));
  const std::string ovh = R"({"application_key":"ak","consumer_key":"ck-0123456789","endpoint":"eu"})";
  EXPECT_EQ(mask_credentials_listing(ovh), R"({"application_key":"ak","consumer_key":"ck-***89","endpoint":"eu"})");
  EXPECT_EQ(resolve_masked_credentials(mask_credentials_listing(ovh), ovh), ovh);
  EXPECT_EQ(mask_secret_text(R"({"consumer_key":"ck-0123456789"})"), R"({"consumer_key":"ck-***89"})");
}

TEST(CredentialMasking, ChannelConfigsAsTheApiAnswersThem) {
  const std::string stored = R"({"url":"https://hooks.example/T/abc","chat_id":"42","token":"0123456789"})";
  const std::string masked = mask_channel_config(stored);
  EXPECT_EQ(masked, R"({"chat_id":"42","token":"012***89","url":"htt***bc"})");
  EXPECT_EQ(mask_channel_config(" not json at all "), "not***ll");
  EXPECT_EQ(mask_channel_config(R"(["https://hooks.example/T/abc"])"), "[\"h***\"]");
  EXPECT_EQ(mask_channel_config(R"({"url":7})"), R"({"url":7})");
  // Either masked form the program hands out comes back as the stored secrets.
  EXPECT_EQ(resolve_masked_secret_text(masked, stored), stored);
  EXPECT_EQ(resolve_masked_secret_text(mask_secret_text(stored), stored), stored);
  EXPECT_EQ(resolve_masked_secret_text(R"({"url":"htt***bc","token":"new"})", stored),
            R"({"token":"new","url":"https://hooks.example/T/abc"})");
  EXPECT_EQ(resolve_masked_secret_text("not***ll", " not json at all "), " not json at all ");
}

}  // namespace
}  // namespace veydrin::accounts
