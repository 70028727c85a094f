#include "core/providers/contabo/contabo_login.h"

#include <stdexcept>

#include "core/net/url.h"
#include "core/providers/rest_template/template_scanner.h"

namespace veydrin::contabo {
namespace {

std::optional<std::string> token_member(const json::Value& holder, const char* name) {
  if (!holder.is_object()) return std::nullopt;
  auto it = holder.find(name);
  if (it == holder.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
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
  if (c.username.empty() || c.password.empty() || c.client_id.empty() || c.client_secret.empty())
    throw std::runtime_error(std::string(scanner.member().credential_error));
  net::Request request;
  request.method = "POST";
  request.url = scanner.login_url();
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = net::encode_query({{"client_id", c.client_id},
                                    {"client_secret", c.client_secret},
                                    {"username", c.username},
                                    {"password", c.password},
                                    {"grant_type", "password"}});
  request.carries_secret = true;  // the password and client secret
  request.route = scanner.api_options().route;
  request.limits = scanner.api_options().limits;
  net::Response response = scanner.client().send(request);
  std::optional<std::string> token;
  if (response.ok()) {
    try {
      token = extract_token(json::parse(response.body));
    } catch (const std::exception&) {
    }
  }
  if (!token) throw std::runtime_error("Contabo authentication failed (" + std::to_string(response.status) + ")");
  return *token;
}

}  // namespace veydrin::contabo
