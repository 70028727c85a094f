#include "core/net/s3/s3_client.h"

#include <gtest/gtest.h>

#include "tests/support/fake_aws.h"

namespace veydrin::net {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

S3Client client_for(const FakeAws& fake, HttpClient http = {}) {
  return S3Client({.endpoint = fake.base_url() + "/",
                   .region = "us-east-1",
                   .credentials = fake.credentials(),
                   .http = std::move(http)});
}

FakeResponse xml(std::string body) { return FakeResponse::text(200, std::move(body), "application/xml"); }

TEST(S3Client, ListsEveryBucketPageBySignedRequests) {
  FakeAws fake;
  fake.on_s3("GET", "/", [](const FakeAwsCall& call) {
    bool second = !call.params.empty() && call.params[0].first == "continuation-token";
    if (second)
      return xml("<ListAllMyBucketsResult><Buckets><Bucket><Name>c</Name></Bucket></Buckets></ListAllMyBucketsResult>");
    return xml(
        "<ListAllMyBucketsResult><Buckets><Bucket><Name>a</Name><CreationDate>2024-01-01T00:00:00.000Z</CreationDate>"
        "</Bucket><Bucket><Name>b</Name></Bucket></Buckets><ContinuationToken>t/1+</ContinuationToken>"
        "</ListAllMyBucketsResult>");
  });
  auto buckets = client_for(fake).list_buckets();
  ASSERT_EQ(buckets.size(), 3u);
  EXPECT_EQ(buckets[0].creation_date, "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(buckets[2].name, "c");
  EXPECT_TRUE(fake.signature_failures().empty()) << fake.signature_failures()[0];
  ASSERT_EQ(fake.calls().size(), 2u);
  EXPECT_EQ(fake.calls()[1].params[0].second, "t/1+");
}

TEST(S3Client, ReadsObjectPagesAndLifecycleRules) {
  FakeAws fake;
  fake.on_s3("GET", "/data%20bucket", [](const FakeAwsCall& call) {
    if (call.request.query == "lifecycle")
      return xml(
          "<LifecycleConfiguration><Rule><ID>expire</ID><Status>Enabled</Status></Rule></LifecycleConfiguration>");
    return xml(
        "<ListBucketResult><KeyCount>1</KeyCount><Contents><Key>a/b.txt</Key><Size>12</Size></Contents>"
        "<NextContinuationToken>n1</NextContinuationToken></ListBucketResult>");
  });
  fake.on_s3("GET", "/bare", [](const FakeAwsCall& call) {
    if (call.request.query == "lifecycle")
      return FakeResponse::text(404, "<Error><Code>NoSuchLifecycleConfiguration</Code><Message>none</Message></Error>",
                                "application/xml");
    return xml("<ListBucketResult><Name>bare</Name></ListBucketResult>");
  });
  S3Client s3 = client_for(fake);
  S3ObjectPage page = s3.list_objects_v2("data bucket", {.max_keys = 1});
  EXPECT_TRUE(page.has_contents);
  EXPECT_EQ(page.contents[0].key, "a/b.txt");
  EXPECT_EQ(page.contents[0].size, 12);
  EXPECT_EQ(page.key_count, 1);
  EXPECT_EQ(page.next_continuation_token, "n1");
  EXPECT_EQ(fake.calls()[0].request.target, "/data%20bucket?list-type=2&max-keys=1");

  S3ObjectPage empty = s3.list_objects_v2("bare");
  EXPECT_FALSE(empty.has_contents);
  EXPECT_FALSE(empty.key_count);

  auto rules = s3.get_bucket_lifecycle_configuration("data bucket");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].id, "expire");
  try {
    s3.get_bucket_lifecycle_configuration("bare");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::service);
    EXPECT_EQ(e.code(), "NoSuchLifecycleConfiguration");
    EXPECT_EQ(e.status(), 404);
    EXPECT_EQ(e.short_text(), "service error");
  }
  EXPECT_TRUE(fake.signature_failures().empty()) << fake.signature_failures()[0];
}

TEST(S3Client, ErrorAnswersAndUnreadableAnswersAreFailures) {
  FakeAws fake;
  fake.on_s3("GET", "/", [](const FakeAwsCall&) { return FakeResponse::text(500, "oops"); });
  fake.on_s3("GET", "/garbage", [](const FakeAwsCall&) { return FakeResponse::text(200, "not xml at all"); });
  fake.on_s3("GET", "/error-in-200",
             [](const FakeAwsCall&) { return xml("<Error><Code>InternalError</Code><Message>m</Message></Error>"); });
  S3Client s3 = client_for(fake);
  EXPECT_THROW(s3.list_buckets(), Error);
  try {
    s3.list_objects_v2("garbage");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::response);
  }
  try {
    s3.list_objects_v2("error-in-200");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), "InternalError");
  }
  // A wrong secret is refused by the store and surfaces as its error code.
  S3Client wrong(
      {.endpoint = fake.base_url(), .region = "us-east-1", .credentials = {testing::kFakeAwsAccessKey, "bad", ""}});
  try {
    wrong.list_buckets();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), "SignatureDoesNotMatch");
  }
}

TEST(S3Client, WorksOverTls) {
  FakeAws fake({.tls = true});
  fake.on_s3("GET", "/",
             [](const FakeAwsCall&) { return xml("<ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>"); });
  S3Client s3 = client_for(fake, HttpClient({.extra_ca_file = fake.server().ca_file().string()}));
  EXPECT_TRUE(s3.list_buckets().empty());
}

}  // namespace
}  // namespace veydrin::net

namespace veydrin::net {
namespace {

TEST(S3Client, BodilessSuccessIsAnEmptyDocument) {
  testing::FakeAws fake;
  fake.on_s3("DELETE", "/gone", [](const testing::FakeAwsCall&) { return testing::FakeResponse::text(204, ""); });
  S3Client s3({.endpoint = fake.base_url(), .region = "us-east-1", .credentials = fake.credentials()});
  EXPECT_FALSE(s3.call("DeleteBucket", "DELETE", "gone")->document_element());
}

}  // namespace
}  // namespace veydrin::net
