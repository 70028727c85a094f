#pragma once
// Follows botocore's models: ec2 2016-11-15, s3 2006-03-01, monitoring 2010-08-01, rds 2014-10-31, logs 2014-03-28.
// A fake AWS endpoint on the fake HTTP server: it checks every request's SigV4 signature with a
// verifier of its own (sigv4_verifier.h) against the test secret (a bad one is answered 403
// SignatureDoesNotMatch, as AWS does) and
// answers Query-protocol actions and S3 paths from scripts. One instance can stand for every
// service: point each endpoint override at base_url().
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/net/sign/sigv4.h"
#include "core/net/url.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::testing {

inline constexpr const char* kFakeAwsAccessKey = "AKIDFAKETESTKEY";
inline constexpr const char* kFakeAwsSecretKey = "fake/secret+key/for+tests";

struct FakeAwsCall {
  std::string service;      // from the credential scope: "ec2", "monitoring", "s3" ...
  std::string action;       // Query actions; "{METHOD} {path}" for S3
  net::QueryParams params;  // the decoded form (Query) or the decoded query string (S3)
  FakeRequest request;
  std::string access_key;  // the credential scope's key and region
  std::string region;
};

using FakeActionHandler = std::function<FakeResponse(const FakeAwsCall&)>;

class FakeAws {
 public:
  explicit FakeAws(FakeHttpServer::Options options = {});
  ~FakeAws() { server_.stop(); }  // no request may reach the scripts while they are destroyed

  std::string base_url() const { return server_.base_url(); }
  FakeHttpServer& server() { return server_; }
  net::sign::Credentials credentials() const { return {kFakeAwsAccessKey, kFakeAwsSecretKey, ""}; }
  // One more key pair the endpoint accepts, besides the test key.
  void accept_key(const std::string& access_key, const std::string& secret_key);

  // Query protocol: the answer to one action of one service (signing name, e.g. "ec2").
  void on_action(const std::string& service, const std::string& action, FakeActionHandler handler);
  void on_action(const std::string& service, const std::string& action, std::string xml_body);
  // S3: the answer to a method and a path ("/" for ListBuckets, "/bucket").
  void on_s3(const std::string& method, const std::string& path, FakeActionHandler handler);

  // Every well-signed call, in order.
  std::vector<FakeAwsCall> calls() const;
  std::vector<FakeAwsCall> calls(const std::string& action) const;
  // Texts of requests refused for their signature.
  std::vector<std::string> signature_failures() const;

  // An AWS error answer in the Query layout (EC2 uses <Response><Errors>...).
  static FakeResponse error(int status, const std::string& code, const std::string& message, bool ec2_layout = false);

 private:
  FakeResponse dispatch(const FakeRequest& request);

  FakeHttpServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, FakeActionHandler> handlers_;        // "service action"
  std::map<std::string, std::string, std::less<>> secrets_;  // access key -> secret key
  std::vector<FakeAwsCall> calls_;
  std::vector<std::string> failures_;
};

// Scripted bodies for the common answers.
std::string ec2_instances_xml(const std::vector<std::pair<std::string, std::string>>& id_and_type,
                              const std::string& next_token = "");
std::string metric_statistics_xml(const std::vector<double>& maxima);

}  // namespace veydrin::testing
