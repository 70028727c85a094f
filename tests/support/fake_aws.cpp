#include "tests/support/fake_aws.h"

#include <regex>

#include "core/net/crypto.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::testing {

FakeAws::FakeAws(FakeHttpServer::Options options) : server_(options) {
  server_.on("*", "*", [this](const FakeRequest& request) { return dispatch(request); });
}

void FakeAws::on_action(const std::string& service, const std::string& action, FakeActionHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_[service + " " + action] = std::move(handler);
}

void FakeAws::on_action(const std::string& service, const std::string& action, std::string xml_body) {
  on_action(service, action, [xml_body](const FakeAwsCall&) { return FakeResponse::text(200, xml_body, "text/xml"); });
}

void FakeAws::on_s3(const std::string& method, const std::string& path, FakeActionHandler handler) {
  on_action("s3", method + " " + path, std::move(handler));
}

std::vector<FakeAwsCall> FakeAws::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<FakeAwsCall> FakeAws::calls(const std::string& action) const {
  std::vector<FakeAwsCall> out;
  for (auto& c : calls())
    if (c.action == action) out.push_back(c);
  return out;
}

std::vector<std::string> FakeAws::signature_failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

FakeResponse FakeAws::error(int status, const std::string& code, const std::string& message, bool ec2_layout) {
  std::string body = ec2_layout ? "<Response><Errors><Error><Code>" + code + "</Code><Message>" + message +
                                      "</Message></Error></Errors><RequestID>req-1</RequestID></Response>"
                                : "<ErrorResponse><Error><Type>Sender</Type><Code>" + code + "</Code><Message>" +
                                      message + "</Message></Error><RequestId>req-1</RequestId></ErrorResponse>";
  return FakeResponse::text(status, body, "text/xml");
}

FakeResponse FakeAws::dispatch(const FakeRequest& request) {
  static const std::regex auth_pattern(
      "AWS4-HMAC-SHA256 Credential=([^/]+)/(\\d{8})/([^/]+)/([^/]+)/aws4_request, SignedHeaders=([^,]+), "
      "Signature=([0-9a-f]{64})");
  auto refuse = [&](const std::string& why) {
    std::lock_guard lock(mutex_);
    failures_.push_back(request.method + " " + request.path + ": " + why);
    return error(403, "SignatureDoesNotMatch", why);
  };
  std::smatch m;
  std::string authorization = request.header("Authorization").value_or("");
  if (!std::regex_match(authorization, m, auth_pattern)) return refuse("missing or malformed Authorization");
  if (m[1] != kFakeAwsAccessKey) return refuse("unknown access key");
  std::string date = request.header("X-Amz-Date").value_or("");
  if (date.size() != 16 || date.substr(0, 8) != m[2]) return refuse("X-Amz-Date does not match the scope");
  net::sign::SigV4Scope scope{m[3], m[4], m[4] == "s3", false};
  std::string payload_hash = net::sha256_hex(request.body);
  if (scope.s3 && request.header("X-Amz-Content-Sha256").value_or("") != payload_hash)
    return refuse("X-Amz-Content-Sha256 does not match the body");
  std::vector<std::string> signed_headers;
  std::string names = m[5];
  for (size_t pos = 0; pos <= names.size();) {
    size_t semi = names.find(';', pos);
    signed_headers.push_back(names.substr(pos, semi - pos));
    if (semi == std::string::npos) break;
    pos = semi + 1;
  }
  if (std::find(signed_headers.begin(), signed_headers.end(), "host") == signed_headers.end())
    return refuse("host is not signed");
  net::Headers headers;
  for (const auto& [k, v] : request.headers) headers.push_back({k, v});
  std::string canonical = net::sign::canonical_request(
      {request.method, request.path, request.query, headers, payload_hash}, signed_headers, scope.s3);
  std::string expected =
      net::sign::signature(kFakeAwsSecretKey, date, scope, net::sign::string_to_sign(date, scope, canonical));
  if (expected != m[6].str()) return refuse("signature mismatch");

  FakeAwsCall call{scope.service, "", {}, request};
  if (scope.s3) {
    call.action = request.method + " " + request.path;
    call.params = net::decode_query(request.query);
  } else if (auto target = request.header("X-Amz-Target")) {
    call.action = target->substr(target->find('.') + 1);  // JSON protocol: "Logs_20140328.DescribeLogGroups"
  } else {
    call.params = net::decode_query(request.body);
    for (const auto& [k, v] : call.params)
      if (k == "Action") call.action = v;
  }
  FakeActionHandler handler;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    if (auto it = handlers_.find(scope.service + " " + call.action); it != handlers_.end()) handler = it->second;
  }
  if (!handler) {
    if (scope.s3)
      return FakeResponse::text(404, "<Error><Code>NoSuchKey</Code><Message>unscripted</Message></Error>",
                                "application/xml");
    return error(400, "InvalidAction", "unscripted action " + call.action);
  }
  return handler(call);
}

std::string ec2_instances_xml(const std::vector<std::pair<std::string, std::string>>& id_and_type,
                              const std::string& next_token) {
  std::string xml =
      "<DescribeInstancesResponse xmlns=\"http://ec2.amazonaws.com/doc/2016-11-15/\"><requestId>r</requestId>"
      "<reservationSet><item><instancesSet>";
  for (const auto& [id, type] : id_and_type) {
    xml += "<item><instanceId>" + id + "</instanceId>";
    if (!type.empty()) xml += "<instanceType>" + type + "</instanceType>";
    xml += "<instanceState><name>running</name></instanceState></item>";
  }
  xml += "</instancesSet></item></reservationSet>";
  if (!next_token.empty()) xml += "<nextToken>" + next_token + "</nextToken>";
  return xml + "</DescribeInstancesResponse>";
}

std::string metric_statistics_xml(const std::vector<double>& maxima) {
  return metric_datapoints_xml("Maximum", "Percent", maxima);
}

}  // namespace veydrin::testing
