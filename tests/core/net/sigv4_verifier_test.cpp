// The fake AWS endpoint's own SigV4 verifier against AWS's published examples, and the faults it
// must catch. (The program's signer has its own known-answer tests in sigv4_test.cpp.)
#include "tests/support/sigv4_verifier.h"

#include <gtest/gtest.h>

namespace veydrin::testing::sigv4 {
namespace {

const std::string kEmptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The IAM ListUsers example of AWS's signing documentation.
FakeRequest iam_example() {
  return {"GET",
          "/?Action=ListUsers&Version=2010-05-08",
          "/",
          "Action=ListUsers&Version=2010-05-08",
          {{"Host", "iam.amazonaws.com"},
           {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
           {"X-Amz-Date", "20150830T123600Z"},
           {"Authorization",
            "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/iam/aws4_request, "
            "SignedHeaders=content-type;host;x-amz-date, "
            "Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7"}},
          ""};
}

// The S3 GET Object example of AWS's S3 signing documentation.
FakeRequest s3_example() {
  return {"GET",
          "/test.txt",
          "/test.txt",
          "",
          {{"Host", "examplebucket.s3.amazonaws.com"},
           {"Range", "bytes=0-9"},
           {"x-amz-content-sha256", kEmptyHash},
           {"x-amz-date", "20130524T000000Z"},
           {"Authorization",
            "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
            "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date,"
            "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"}},
          ""};
}

std::optional<std::string> example_secret(std::string_view key) {
  if (key == "AKIDEXAMPLE") return "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
  if (key == "AKIAIOSFODNN7EXAMPLE") return "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
  return std::nullopt;
}

TEST(SigV4Verifier, EachStepGivesTheDocumentedValues) {
  std::string canonical = canonical_request(iam_example(), {"content-type", "host", "x-amz-date"}, false, kEmptyHash);
  EXPECT_EQ(canonical,
            "GET\n/\nAction=ListUsers&Version=2010-05-08\n"
            "content-type:application/x-www-form-urlencoded; charset=utf-8\nhost:iam.amazonaws.com\n"
            "x-amz-date:20150830T123600Z\n\ncontent-type;host;x-amz-date\n" +
                kEmptyHash);
  EXPECT_EQ(string_to_sign("20150830T123600Z", "20150830/us-east-1/iam/aws4_request", canonical),
            "AWS4-HMAC-SHA256\n20150830T123600Z\n20150830/us-east-1/iam/aws4_request\n"
            "f536975d06c0309214f805bb90ccff089219ecd68b2577efef23edd43b7e1a59");
  EXPECT_EQ(signing_key_hex("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "20150830", "us-east-1", "iam"),
            "c4afb1cc5771d871763a393e44b703571b55cc28424d1a5e86da6ed3c154a4b9");
}

TEST(SigV4Verifier, AcceptsThePublishedExamplesAndRefusesEveryChange) {
  EXPECT_EQ(verify(iam_example(), example_secret).refusal, "");
  auto s3 = verify(s3_example(), example_secret);
  EXPECT_EQ(s3.refusal, "");
  EXPECT_EQ(s3.service, "s3");

  struct Case {
    const char* change;
    std::function<void(FakeRequest&)> apply;
    const char* refusal;
  };
  auto set_header = [](FakeRequest& r, const std::string& name, const std::string& value) {
    for (auto& [k, v] : r.headers)
      if (k == name) v = value;
  };
  auto edit_authorization = [&](std::string from, std::string to) {
    return [=](FakeRequest& r) {
      auto a = *r.header("Authorization");
      set_header(r, "Authorization", a.replace(a.find(from), from.size(), to));
    };
  };
  const Case cases[] = {
      {"another query", [](FakeRequest& r) { r.query = "Action=ListRoles&Version=2010-05-08"; }, "signature mismatch"},
      {"another path", [](FakeRequest& r) { r.path = "/x"; }, "signature mismatch"},
      {"a body", [](FakeRequest& r) { r.body = "Action=DeleteUser"; }, "signature mismatch"},
      {"another host", [&](FakeRequest& r) { set_header(r, "Host", "sts.amazonaws.com"); }, "signature mismatch"},
      {"another method", [](FakeRequest& r) { r.method = "POST"; }, "signature mismatch"},
      {"another key", edit_authorization("AKIDEXAMPLE", "AKIDOTHER"), "unknown access key"},
      {"another day", [&](FakeRequest& r) { set_header(r, "X-Amz-Date", "20150831T123600Z"); },
       "X-Amz-Date does not match the scope"},
      {"host unsigned", edit_authorization("content-type;host;", "content-type;"), "host is not signed"},
      {"headers out of order", edit_authorization("content-type;host;", "host;content-type;"),
       "signed headers are not sorted"},
      {"no signature", [&](FakeRequest& r) { set_header(r, "Authorization", "AWS AKIDEXAMPLE:abc"); },
       "missing or malformed Authorization"},
  };
  for (const auto& c : cases) {
    FakeRequest request = iam_example();
    c.apply(request);
    EXPECT_EQ(verify(request, example_secret).refusal, c.refusal) << c.change;
  }
  FakeRequest tampered = s3_example();
  tampered.body = "x";
  EXPECT_EQ(verify(tampered, example_secret).refusal, "X-Amz-Content-Sha256 does not match the body");
  EXPECT_EQ(verify(iam_example(), [](std::string_view) { return std::string("wrong"); }).refusal, "signature mismatch");
}

}  // namespace
}  // namespace veydrin::testing::sigv4
