#include <fstream>
#include <iterator>

#include "core/net/timestamp.h"
#include "core/providers/aws/credential_sources.h"
#include "core/providers/aws/query_client.h"

namespace veydrin::aws {
namespace {

const QueryService kSts{"sts", "sts", "2011-06-15", "STS"};

// Without a region, STS is reached at its global endpoint (unless an endpoint setting names
// another) and signed for us-east-1, as the AWS tools do.
AwsConfig sts_config(AwsConfig config) {
  if (config.region.empty()) {
    config.region = "us-east-1";
    if (config.endpoint_url.empty()) config.endpoints.emplace("sts", "https://sts.amazonaws.com");
  }
  return config;
}

net::QueryParams role_params(const AssumeRoleRequest& request) {
  net::QueryParams params{{"RoleArn", request.role_arn}, {"RoleSessionName", request.session_name}};
  if (request.duration_seconds) params.emplace_back("DurationSeconds", std::to_string(*request.duration_seconds));
  return params;
}

TimedCredentials read_credentials(const net::XmlDoc& doc, const std::string& action) {
  auto node = result_child(doc->document_element(), "Credentials");
  TimedCredentials out;
  out.credentials.access_key_id = net::child_text(node, "AccessKeyId").value_or("");
  out.credentials.secret_access_key = net::child_text(node, "SecretAccessKey").value_or("");
  out.credentials.session_token = net::child_text(node, "SessionToken").value_or("");
  if (auto expiration = net::child_text(node, "Expiration")) out.expires = net::parse_rfc3339(*expiration);
  if (out.credentials.access_key_id.empty() || out.credentials.secret_access_key.empty())
    throw net::Error(net::ErrorKind::response, "STS " + action + ": the answer holds no credentials");
  return out;
}

}  // namespace

TimedCredentials assume_role(const AwsConfig& config, const AssumeRoleRequest& request) {
  auto params = role_params(request);
  if (!request.external_id.empty()) params.emplace_back("ExternalId", request.external_id);
  return read_credentials(QueryClient(sts_config(config), kSts).call("AssumeRole", params), "AssumeRole");
}

TimedCredentials assume_role_with_web_identity(const AwsConfig& config, const AssumeRoleRequest& request,
                                               const std::string& token_file) {
  std::ifstream in(token_file, std::ios::binary);
  std::string token((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof())
    throw net::Error(net::ErrorKind::construction, "the web identity token file cannot be read");
  if (token.empty()) throw net::Error(net::ErrorKind::construction, "the web identity token file is empty");
  AwsConfig sts = sts_config(config);
  net::QueryParams form{{"Action", "AssumeRoleWithWebIdentity"}, {"Version", kSts.api_version}};
  auto params = role_params(request);
  form.insert(form.end(), params.begin(), params.end());
  form.emplace_back("WebIdentityToken", token);
  net::Request http;
  http.method = "POST";
  http.url = sts.endpoint("sts");
  while (http.url.ends_with('/')) http.url.pop_back();
  http.url += "/";
  http.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
  http.body = net::encode_query(form);
  http.route = sts.route;
  http.limits = sts.limits;
  const std::string action = "AssumeRoleWithWebIdentity";
  return read_credentials(net::read_xml_answer(sts.http.send(http), "STS " + action), action);
}

}  // namespace veydrin::aws
