#include "core/net/sign/sigv4.h"

#include <gtest/gtest.h>

namespace veydrin::net::sign {
namespace {

// 2015-08-30T12:36:00Z, the date of AWS's published examples.
const auto kExampleTime = std::chrono::system_clock::from_time_t(1440938160);
const Credentials kExampleKeys{"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", ""};

TEST(SigV4, MatchesTheSuitesVanillaGet) {
  Request request{.url = "https://example.amazonaws.com/"};
  sign_sigv4(request, kExampleKeys, {"us-east-1", "service"}, kExampleTime);
  EXPECT_EQ(
      request.headers.back().value,
      "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
      "SignedHeaders=host;x-amz-date, Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
  EXPECT_EQ(find_header(request.headers, "x-amz-date"), "20150830T123600Z");
  EXPECT_EQ(find_header(request.headers, "host"), "example.amazonaws.com");
}

TEST(SigV4, MatchesTheDocumentedIamExample) {
  Request request{.url = "https://iam.amazonaws.com/?Action=ListUsers&Version=2010-05-08",
                  .headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}}};
  sign_sigv4(request, kExampleKeys, {"us-east-1", "iam"}, kExampleTime);
  EXPECT_NE(find_header(request.headers, "authorization")
                ->find("Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7"),
            std::string::npos)
      << *find_header(request.headers, "authorization");
}

TEST(SigV4, CanonicalFormFollowsTheServiceRules) {
  CanonicalInput in{"GET",
                    "/my bucket/a%20b",
                    "b=2&a=1&a=0&lifecycle",
                    {{"Host", "h"}, {"X-Amz-Meta", "  a   b  "}},
                    "UNSIGNED-PAYLOAD"};
  std::string s3 = canonical_request(in, {"x-amz-meta", "host"}, true);
  EXPECT_EQ(
      s3, "GET\n/my bucket/a%20b\na=0&a=1&b=2&lifecycle=\nhost:h\nx-amz-meta:a b\n\nhost;x-amz-meta\nUNSIGNED-PAYLOAD");
  // Other services sign the path encoded once more.
  std::string other = canonical_request(in, {"host"}, false);
  EXPECT_NE(other.find("\n/my%20bucket/a%2520b\n"), std::string::npos) << other;
}

TEST(SigV4, AddsTheS3AndTemporaryCredentialHeaders) {
  Request request{.method = "PUT", .url = "http://127.0.0.1:9000/bucket/key", .body = "data"};
  sign_sigv4(request, {"AK", "SK", "TOKEN"}, {"us-east-1", "s3", true}, kExampleTime);
  EXPECT_EQ(find_header(request.headers, "host"), "127.0.0.1:9000");
  EXPECT_EQ(find_header(request.headers, "x-amz-content-sha256"),
            "3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7");
  EXPECT_EQ(find_header(request.headers, "x-amz-security-token"), "TOKEN");
  EXPECT_NE(find_header(request.headers, "authorization")
                ->find("SignedHeaders=host;x-amz-content-sha256;x-amz-date;x-amz-security-token,"),
            std::string::npos);
  // Signing again replaces, never duplicates.
  sign_sigv4(request, {"AK", "SK", ""}, {"us-east-1", "s3", true}, kExampleTime);
  int authorizations = 0;
  for (const auto& h : request.headers) authorizations += h.name == "Authorization";
  EXPECT_EQ(authorizations, 1);
  EXPECT_FALSE(find_header(request.headers, "x-amz-security-token"));
}

// AWS's published S3 examples: bucket examplebucket, 2013-05-24T00:00:00Z, us-east-1.
const auto kS3ExampleTime = std::chrono::system_clock::from_time_t(1369353600);
const Credentials kS3ExampleKeys{"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", ""};
constexpr const char* kEmptyPayloadHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(SigV4, MatchesThePublishedS3Examples) {
  struct Case {
    const char* url;
    const char* signature;
  } cases[] = {
      {"https://examplebucket.s3.amazonaws.com/?lifecycle",
       "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543"},
      {"https://examplebucket.s3.amazonaws.com/?max-keys=2&prefix=J",
       "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
  };
  for (const auto& c : cases) {
    Request request{.url = c.url};
    sign_sigv4(request, kS3ExampleKeys, {"us-east-1", "s3", true}, kS3ExampleTime);
    EXPECT_EQ(find_header(request.headers, "authorization"),
              "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
              "SignedHeaders=host;x-amz-content-sha256;x-amz-date, Signature=" +
                  std::string(c.signature))
        << c.url;
    EXPECT_EQ(find_header(request.headers, "x-amz-content-sha256"), kEmptyPayloadHash);
  }
  // GET Object with a signed Range header, through the pieces.
  SigV4Scope scope{"us-east-1", "s3", true};
  std::string canonical = canonical_request({"GET",
                                             "/test.txt",
                                             "",
                                             {{"Host", "examplebucket.s3.amazonaws.com"},
                                              {"Range", "bytes=0-9"},
                                              {"x-amz-content-sha256", kEmptyPayloadHash},
                                              {"x-amz-date", "20130524T000000Z"}},
                                             kEmptyPayloadHash},
                                            {"host", "range", "x-amz-content-sha256", "x-amz-date"}, true);
  EXPECT_EQ(signature(kS3ExampleKeys.secret_access_key, "20130524T000000Z", scope,
                      string_to_sign("20130524T000000Z", scope, canonical)),
            "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

// A kept signing key serves only its own secret, day, region and service: each request signed
// through one cache matches the same request signed from scratch.
TEST(SigV4, AKeptSigningKeyChangesWithItsSecretDayRegionAndService) {
  SigningKeyCache keys;
  const struct {
    Credentials credentials;
    SigV4Scope scope;
    std::chrono::system_clock::time_point at;
  } cases[] = {
      {kS3ExampleKeys, {"us-east-1", "s3", true}, kS3ExampleTime},
      {kS3ExampleKeys, {"us-east-1", "s3", true}, kS3ExampleTime + std::chrono::hours(1)},  // same day
      {kS3ExampleKeys, {"us-east-1", "s3", true}, kS3ExampleTime + std::chrono::hours(24)},
      {kS3ExampleKeys, {"eu-west-1", "s3", true}, kS3ExampleTime},
      {kS3ExampleKeys, {"eu-west-1", "iam", false}, kS3ExampleTime},
      {kExampleKeys, {"eu-west-1", "iam", false}, kS3ExampleTime},
      {kS3ExampleKeys, {"us-east-1", "s3", true}, kS3ExampleTime},
  };
  for (const auto& c : cases) {
    Request kept{.url = "https://examplebucket.s3.amazonaws.com/?lifecycle"};
    Request fresh = kept;
    sign_sigv4(kept, c.credentials, c.scope, c.at, &keys);
    sign_sigv4(fresh, c.credentials, c.scope, c.at);
    EXPECT_EQ(find_header(kept.headers, "authorization"), find_header(fresh.headers, "authorization"))
        << c.scope.region << " " << c.scope.service;
  }
}

}  // namespace
}  // namespace veydrin::net::sign
