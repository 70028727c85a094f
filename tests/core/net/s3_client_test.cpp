#include "core/net/s3/s3_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "tests/support/fake_aws.h"

namespace veydrin::net {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;
using testing::xml_answer;

S3Client client_for(const FakeAws& fake, HttpClient http = {}) {
  return S3Client({.endpoint = fake.base_url() + "/",
                   .region = "us-east-1",
                   .credentials = fake.credentials(),
                   .http = std::move(http)});
}

TEST(S3Client, ListsEveryBucketPageBySignedRequests) {
  FakeAws fake;
  fake.on_s3("GET", "/", [](const FakeAwsCall& call) {
    bool second = !call.params.empty() && call.params[0].first == "continuation-token";
    if (second)
      return xml_answer(
          "<ListAllMyBucketsResult><Buckets><Bucket><Name>c</Name></Bucket></Buckets></ListAllMyBucketsResult>");
    return xml_answer(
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
      return xml_answer(
          "<LifecycleConfiguration><Rule><ID>expire</ID><Status>Enabled</Status></Rule></LifecycleConfiguration>");
    return xml_answer(
        "<ListBucketResult><KeyCount>1</KeyCount><Contents><Key>a/b.txt</Key><Size>12</Size></Contents>"
        "<NextContinuationToken>n1</NextContinuationToken></ListBucketResult>");
  });
  fake.on_s3("GET", "/bare", [](const FakeAwsCall& call) {
    if (call.request.query == "lifecycle")
      return FakeResponse::text(404, "<Error><Code>NoSuchLifecycleConfiguration</Code><Message>none</Message></Error>",
                                "application/xml");
    return xml_answer("<ListBucketResult><Name>bare</Name></ListBucketResult>");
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
  fake.on_s3("GET", "/error-in-200", [](const FakeAwsCall&) {
    return xml_answer("<Error><Code>InternalError</Code><Message>m</Message></Error>");
  });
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

// A 2xx answer that is empty or of another root element answers none of the listings: read as
// one it would list nothing, and a bucket in use would look empty.
TEST(S3Client, AnAnswerOfAnotherRootOrNoneIsAFailure) {
  FakeAws fake;
  fake.on_s3("GET", "/other", [](const FakeAwsCall&) { return xml_answer("<html><body>portal</body></html>"); });
  fake.on_s3("GET", "/empty", [](const FakeAwsCall&) { return FakeResponse::text(200, ""); });
  S3Client s3 = client_for(fake);
  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> operations = {
      {"S3 ListObjectsV2: the answer is not a ListBucketResult", [&](const std::string& b) { s3.list_objects_v2(b); }},
      {"S3 GetBucketLifecycleConfiguration: the answer is not a LifecycleConfiguration",
       [&](const std::string& b) { s3.get_bucket_lifecycle_configuration(b); }},
      {"S3 ListObjectVersions: the answer is not a ListVersionsResult",
       [&](const std::string& b) { s3.list_object_versions(b); }},
      {"S3 ListMultipartUploads: the answer is not a ListMultipartUploadsResult",
       [&](const std::string& b) { s3.list_multipart_uploads(b); }},
  };
  for (const auto& [text, operation] : operations)
    for (const std::string bucket : {"other", "empty"}) {
      try {
        operation(bucket);
        ADD_FAILURE() << text << " (" << bucket << ")";
      } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::response);
        EXPECT_EQ(e.what(), "response error: " + text);
      }
    }
  fake.on_s3("GET", "/", [](const FakeAwsCall&) { return FakeResponse::text(200, ""); });
  EXPECT_THROW(s3.list_buckets(), Error);
}

TEST(S3Client, WorksOverTls) {
  FakeAws fake({.tls = true});
  fake.on_s3("GET", "/", [](const FakeAwsCall&) {
    return xml_answer("<ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>");
  });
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

namespace veydrin::net {
namespace {

TEST(S3Client, UsableEndpointsAreHostPortAndPathAlone) {
  for (const char* ok : {"http://127.0.0.1:9000", "https://s3.example.com", "https://192.0.2.5/data/s3",
                         "http://[::1]:7480", "https://h/a%20b/c~d"})
    EXPECT_TRUE(is_usable_s3_endpoint(ok)) << ok;
  for (const char* bad : {"",
                          "127.0.0.1:9000",
                          "HTTP://h",
                          "https://HTTP://h",
                          "https://u:p@h",
                          "https://h/?q",
                          "https://h/#f",
                          "https://h/a b",
                          "https://h\t",
                          "https://h:",
                          "https://h:0",
                          "https://h:99999",
                          "https://h:8a",
                          "https:///p",
                          "https://h//p",
                          "https://h/p/",
                          "https://h/%2",
                          "https://h/\xc3\xa9",
                          "https://h/a\nb",
                          "ftp://h",
                          "https://[::1"})
    EXPECT_FALSE(is_usable_s3_endpoint(bad)) << bad;
}

TEST(S3Client, ReadsFirstPagesOfVersionsUploadsAndBucketsUnderAPathPrefix) {
  testing::FakeAws fake;
  fake.on_s3("GET", "/prefix/", [&](const testing::FakeAwsCall&) {
    return xml_answer(
        "<ListAllMyBucketsResult><Buckets><Bucket><Name>a b</Name></Bucket><Bucket/></Buckets>"
        "<ContinuationToken>t</ContinuationToken></ListAllMyBucketsResult>");
  });
  fake.on_s3("GET", "/prefix/a%20b", [&](const testing::FakeAwsCall& call) {
    if (call.request.query.starts_with("versions"))
      return xml_answer(
          "<ListVersionsResult><IsTruncated>true</IsTruncated><NextKeyMarker>k</NextKeyMarker>"
          "<Version><Key>x</Key><VersionId>1</VersionId><IsLatest>true</IsLatest>"
          "<LastModified>2024-01-01T00:00:00.000Z</LastModified></Version>"
          "<DeleteMarker><Key>x</Key><VersionId>2</VersionId><IsLatest>false</IsLatest></DeleteMarker>"
          "</ListVersionsResult>");
    return xml_answer(
        "<ListMultipartUploadsResult><IsTruncated>false</IsTruncated><Upload><Key>big</Key><UploadId>u1</UploadId>"
        "<Initiated>2024-01-01T00:00:00.000Z</Initiated></Upload></ListMultipartUploadsResult>");
  });
  S3Client s3({.endpoint = fake.base_url() + "/prefix", .region = "us-east-1", .credentials = fake.credentials()});
  S3BucketPage buckets = s3.list_buckets_first_page();
  ASSERT_EQ(buckets.names.size(), 2u);
  EXPECT_EQ(buckets.names[0], "a b");
  EXPECT_FALSE(buckets.names[1]);
  EXPECT_EQ(buckets.continuation_token, "t");

  S3VersionPage versions = s3.list_object_versions("a b", {.max_keys = 200});
  ASSERT_EQ(versions.versions.size(), 1u);
  EXPECT_EQ(versions.versions[0].is_latest, true);
  EXPECT_EQ(versions.versions[0].last_modified, "2024-01-01T00:00:00.000Z");
  ASSERT_EQ(versions.delete_markers.size(), 1u);
  EXPECT_FALSE(versions.delete_markers[0].last_modified);
  EXPECT_TRUE(versions.is_truncated);
  EXPECT_EQ(versions.next_key_marker, "k");

  S3UploadPage uploads = s3.list_multipart_uploads("a b", {.max_uploads = 100});
  ASSERT_EQ(uploads.uploads.size(), 1u);
  EXPECT_EQ(uploads.uploads[0].upload_id, "u1");
  EXPECT_FALSE(uploads.is_truncated);

  std::vector<std::string> targets;
  for (const auto& call : fake.calls()) targets.push_back(call.request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"/prefix/", "/prefix/a%20b?versions&max-keys=200",
                                               "/prefix/a%20b?uploads&max-uploads=100"}));
  EXPECT_TRUE(fake.signature_failures().empty());
}

}  // namespace
}  // namespace veydrin::net
