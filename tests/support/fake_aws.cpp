#include "tests/support/fake_aws.h"

#include "tests/support/fake_aws_answers.h"
#include "tests/support/sigv4_verifier.h"

namespace veydrin::testing {

FakeAws::FakeAws(FakeHttpServer::Options options) : server_(options) {
  secrets_[kFakeAwsAccessKey] = kFakeAwsSecretKey;
  server_.on("*", "*", [this](const FakeRequest& request) { return dispatch(request); });
}

void FakeAws::accept_key(const std::string& access_key, const std::string& secret_key) {
  std::lock_guard lock(mutex_);
  secrets_[access_key] = secret_key;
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
  auto verdict = sigv4::verify(request, [this](std::string_view key) -> std::optional<std::string> {
    std::lock_guard lock(mutex_);
    if (auto it = secrets_.find(key); it != secrets_.end()) return it->second;
    return std::nullopt;
  });
  if (!verdict.refusal.empty()) {
    std::lock_guard lock(mutex_);
    failures_.push_back(request.method + " " + request.path + ": " + verdict.refusal);
    return error(403, "SignatureDoesNotMatch", verdict.refusal);
  }
  bool s3 = verdict.service == "s3";
  FakeAwsCall call{verdict.service, "", {}, request, verdict.access_key, verdict.region};
  if (s3) {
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
    if (auto it = handlers_.find(verdict.service + " " + call.action); it != handlers_.end()) handler = it->second;
  }
  if (!handler) {
    if (s3)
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
    xml +=
        "<instanceState><name>running</name></instanceState><launchTime>2023-06-01T00:00:00.000Z</launchTime></item>";
  }
  xml += "</instancesSet></item></reservationSet>";
  if (!next_token.empty()) xml += "<nextToken>" + next_token + "</nextToken>";
  return xml + "</DescribeInstancesResponse>";
}

std::string metric_statistics_xml(const std::vector<double>& maxima) {
  return metric_datapoints_xml("Maximum", "Percent", maxima);
}

}  // namespace veydrin::testing
