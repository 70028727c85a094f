#include "core/providers/contabo/contabo_login.h"

#include <stdexcept>

#include "core/net/url.h"
#include "core/providers/rest_template/template_scanner.h"

namespace veydrin::contabo {
namespace {

constexpr const char* kLoginPaths[] = {"/auth/login", "/login", "/oauth2/token", "/auth/token"};

std::optional<std::string> token_member(const json::Value& holder, const char* name) {
  if (!holder.is_object()) return std::nullopt;
  auto it = holder.find(name);
  if (it == holder.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

// The token of one login attempt, or none for any failure.
std::optional<std::string> try_login(const rest_template::TemplateScanner& scanner, const std::string& url,
                                     std::string content_type, std::string body) {
  net::Request request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Content-Type", std::move(content_type)}};
  request.body = std::move(body);
  request.carries_secret = true;  // the password and client secret
  request.route = scanner.api_options().route;
  request.limits = scanner.api_options().limits;
  try {
    net::Response response = scanner.client().send(request);
    if (!response.ok()) return std::nullopt;
    return extract_token(json::parse(response.body));
  } catch (const net::Error& failure) {
    // A request refused before it left (plain http elsewhere) fails every path alike: say why.
    if (failure.kind() == net::ErrorKind::construction) throw;
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> extract_token(const json::Value& reply) {
  if (!reply.is_object()) return std::nullopt;
  if (auto t = token_member(reply, "access_token")) return t;
  if (auto t = token_member(reply, "token")) return t;
  auto data = reply.find("data");
  if (data == reply.end()) return std::nullopt;
  if (auto t = token_member(*data, "access_token")) return t;
  return token_member(*data, "token");
}

std::string authenticate(const rest_template::TemplateScanner& scanner) {
  const auto& c = scanner.credentials();
  if (!c.token.empty()) return c.token;
  if (c.username.empty() || c.password.empty())
    throw std::runtime_error(std::string(scanner.member().credential_error));
  // Members by name, as the value writes them: client_id, client_secret, grant_type, password, username.
  json::Value json_body = {{"client_id", c.client_id},
                           {"client_secret", c.client_secret},
                           {"grant_type", "password"},
                           {"password", c.password},
                           {"username", c.username}};
  net::QueryParams form = {{"username", c.username}, {"password", c.password}, {"grant_type", "password"}};
  if (!c.client_id.empty()) form.emplace_back("client_id", c.client_id);
  if (!c.client_secret.empty()) form.emplace_back("client_secret", c.client_secret);
  const std::string json_text = json::dump(json_body);
  const std::string form_text = net::encode_query(form);
  for (const char* path : kLoginPaths) {
    const std::string url = scanner.base_url() + path;
    if (auto token = try_login(scanner, url, "application/json", json_text)) return *token;
    if (auto token = try_login(scanner, url, "application/x-www-form-urlencoded", form_text)) return *token;
  }
  throw std::runtime_error("Contabo authentication failed");
}

}  // namespace veydrin::contabo
