// The store members, construction, the client factory, the credential probe and the whole scan,
// for all eighteen stores.
// The store answers as botocore's s3 2006-03-01 model describes (tests/support/fake_s3_store.h).
#include "core/providers/s3_compatible/store_scanner.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/core/providers/s3_compatible/store_fixture.h"
#include "tests/support/child_process.h"

namespace veydrin::s3_compatible {
namespace {

using testing::FakeBucket;
using testing::FakeResponse;
using testing::FakeS3Store;

struct MemberRow {
  std::string_view key, type, display, progress, region, endpoint, label;
};

// Blank region and endpoint: what each member settles on.
const MemberRow kMemberRows[] = {
    {"wasabi", "WasabiScanner", "Wasabi", "Wasabi", "us-east-1", "https://s3.us-east-1.wasabisys.com",
     "wasabi-static-aksk"},
    {"backblaze", "BackblazeScanner", "Backblaze B2", "Backblaze", "us-west-004",
     "https://s3.us-west-004.backblazeb2.com", "backblaze-static-aksk"},
    // IDrive e2 and Cloudian endpoints are each user's own: none is guessed.
    {"idrive", "IdriveScanner", "IDrive e2", "IDrive e2", "us-east-1", "", "idrive-static-aksk"},
    {"storj", "StorjScanner", "Storj DCS", "Storj DCS", "us-east-1", "https://gateway.storjshare.io",
     "storj-static-aksk"},
    {"dreamhost", "DreamhostScanner", "DreamHost DreamObjects", "DreamHost", "us-east-1",
     "https://objects-us-east-1.dream.io", "dreamhost-static-aksk"},
    {"cloudian", "CloudianScanner", "Cloudian HyperStore", "Cloudian", "us-east-1", "", "cloudian-static-aksk"},
    {"s3compatible", "GenericS3Scanner", "Generic S3-Compatible", "Generic S3", "us-east-1", "",
     "generic-s3-static-aksk"},
    {"minio", "MinioScanner", "MinIO", "MinIO", "us-east-1", "http://localhost:9000", "minio-static-aksk"},
    {"ceph", "CephScanner", "Ceph RGW", "Ceph RGW", "us-east-1", "http://localhost:7480", "ceph-static-aksk"},
    {"lyve", "LyveScanner", "Seagate Lyve Cloud", "Lyve Cloud", "us-west-1",
     "https://s3.us-west-1.lyvecloud.seagate.com", "lyve-static-aksk"},
    {"dell", "DellScanner", "Dell EMC ECS", "Dell ECS", "us-east-1", "", "dell-ecs-static-aksk"},
    {"storagegrid", "StoragegridScanner", "NetApp StorageGRID", "StorageGRID", "us-east-1", "",
     "storagegrid-static-aksk"},
    {"scality", "ScalityScanner", "Scality", "Scality", "us-east-1", "", "scality-static-aksk"},
    {"hcp", "HcpScanner", "Hitachi HCP", "HCP", "us-east-1", "", "hcp-static-aksk"},
    {"qumulo", "QumuloScanner", "Qumulo", "Qumulo", "us-east-1", "", "qumulo-static-aksk"},
    {"nutanix", "NutanixScanner", "Nutanix Objects", "Nutanix", "us-east-1", "", "nutanix-static-aksk"},
    {"flashblade", "FlashbladeScanner", "Pure Storage FlashBlade", "FlashBlade", "us-east-1", "",
     "flashblade-static-aksk"},
    {"greenlake", "GreenlakeScanner", "HPE GreenLake", "GreenLake", "us-east-1", "", "greenlake-static-aksk"},
};

std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(StoreMembers, EveryMemberSettlesBlankTextsOnItsDefaults) {
  ASSERT_EQ(store_members().size(), std::size(kMemberRows));
  for (std::size_t i = 0; i < std::size(kMemberRows); ++i) {
    const MemberRow& row = kMemberRows[i];
    const StoreMember& m = store_members()[i];
    SCOPED_TRACE(row.key);
    EXPECT_EQ(find_store_member(row.key), &m);
    EXPECT_EQ(&store_member(m.id), &m);
    EXPECT_EQ(m.type_name, row.type);
    EXPECT_EQ(m.display_name, row.display);
    EXPECT_EQ(m.progress_name, row.progress);
    EXPECT_EQ(m.credentials_label, row.label);
    StoreScanner s(m, " \t", "\u00a0", "\u3000 ", "  ");
    EXPECT_EQ(s.region(), row.region);
    EXPECT_EQ(s.endpoint(), row.endpoint);
    EXPECT_EQ(m.endpoint_required(), row.endpoint.empty());
    EXPECT_EQ(s.access_key(), "");
  }
  EXPECT_EQ(find_store_member("MinIO"), nullptr);
  EXPECT_EQ(WasabiScanner("a", "b", "", "").member().key, "wasabi");
  EXPECT_EQ(GenericS3Scanner("a", "b", "", "").member().key, "s3compatible");
}

TEST(StoreMembers, NewTrimsAndCompletesTheGivenTexts) {
  struct Case {
    std::string_view region, endpoint;
    std::string_view want_region, want_endpoint;
  } cases[] = {
      {" \teu-central-1\u2003", "", "eu-central-1", "https://s3.eu-central-1.wasabisys.com"},
      {"EU-West-2", "", "EU-West-2", "https://s3.EU-West-2.wasabisys.com"},
      {"", "192.0.2.5:9000", "us-east-1", "https://192.0.2.5:9000"},
      {"", " http://192.0.2.5:9000/ \n", "us-east-1", "http://192.0.2.5:9000"},
      {"", "https://192.0.2.5/data///", "us-east-1", "https://192.0.2.5/data"},
      {"", "HTTP://192.0.2.5", "us-east-1", "https://HTTP://192.0.2.5"},
      {"", "\u3000https://192.0.2.5:8443/s3\u00a0", "us-east-1", "https://192.0.2.5:8443/s3"},
      // A region that is no host name label never becomes part of one.
      {"evil.example/x", "", "evil.example/x", ""},
  };
  for (const auto& c : cases) {
    WasabiScanner s("k", "s", c.region, c.endpoint);
    EXPECT_EQ(s.region(), c.want_region) << c.endpoint;
    EXPECT_EQ(s.endpoint(), c.want_endpoint) << c.region << " " << c.endpoint;
  }
  EXPECT_EQ(MinioScanner("k", "s", "", "192.0.2.5:9000").endpoint(), "https://192.0.2.5:9000");
  EXPECT_EQ(DellScanner("k", "s", "", "").endpoint(), "");
  MinioScanner keys("\u2028 key \t", "\r\nsecret\u0085", "", "");
  EXPECT_EQ(keys.access_key(), "key");
  EXPECT_NO_THROW(keys.s3_client());
}

TEST(StoreMembers, ClientFactoryTestsKeysFirstThenTheRequiredEndpoint) {
  for (const auto& m : store_members()) {
    SCOPED_TRACE(m.key);
    const std::string keys = std::string(m.display_name) + " access key and secret key are required";
    const std::string endpoint = std::string(m.display_name) + " endpoint is required";
    EXPECT_EQ(message_of([&] { StoreScanner(m, "", "s", "", "http://192.0.2.1").s3_client(); }), keys);
    EXPECT_EQ(message_of([&] { StoreScanner(m, "k", "", "", "http://192.0.2.1").s3_client(); }), keys);
    EXPECT_EQ(message_of([&] { StoreScanner(m, "", "", "", "").s3_client(); }), keys);
    EXPECT_EQ(message_of([&] { StoreScanner(m, "k", "s", "", "").s3_client(); }),
              m.endpoint_required() ? endpoint : "(no error)");
    // Any endpoint text passes the factory: it is judged when a request is built.
    EXPECT_EQ(message_of([&] { StoreScanner(m, "k", "s", "", "not a url").s3_client(); }), "(no error)");
  }
}

TEST(StoreProbe, ProvesTheKeysWithOneListingAndNamesTheKindOfFailure) {
  FakeS3Store store({{.name = "a"}, {.name = "b"}});
  store.set_buckets_per_page(1);
  EXPECT_NO_THROW(scanner_at(store.endpoint()).check_auth());
  EXPECT_EQ(store.request_log(), std::vector<std::string>{"GET /"});

  const int closed = testing::free_loopback_port();
  for (const auto& m : store_members()) {
    SCOPED_TRACE(m.key);
    const std::string prefix = std::string(m.display_name) + " auth failed: ";
    EXPECT_EQ(message_of([&] { StoreScanner(m, "AKIDFAKETESTKEY", "wrong", "", store.endpoint()).check_auth(); }),
              prefix + "service error");
    EXPECT_EQ(
        message_of([&] { StoreScanner(m, "k", "s", "", "http://127.0.0.1:" + std::to_string(closed)).check_auth(); }),
        prefix + "dispatch failure");
    EXPECT_EQ(message_of([&] { StoreScanner(m, "", "s", "", store.endpoint()).check_auth(); }),
              std::string(m.display_name) + " access key and secret key are required");
  }
}

TEST(StoreProbe, EndpointsThatAreNotHostPortAndPathFailBeforeSending) {
  FakeS3Store store({});
  const std::string host = "127.0.0.1:" + std::to_string(store.aws().server().port());
  for (std::string endpoint :
       {"http://user:pw@" + host, "http://" + host + "/?x=1", "http://" + host + "/#f", "http://" + host + "/a b",
        "http://" + host + "/a\x01", std::string("http:///nohost"), "HTTP://" + host, "http://" + host + ":",
        "http://" + host + "/a//b", "http://" + host + "/caf\xc3\xa9", "ftp://" + host}) {
    GenericS3Scanner s("k", "s", "", endpoint);
    EXPECT_EQ(message_of([&] { s.check_auth(); }), "Generic S3-Compatible auth failed: failed to construct request")
        << endpoint;
  }
  EXPECT_TRUE(store.request_log().empty());
}

TEST(StoreProbe, SilentStoreAndUnreadableListingHaveTheirKinds) {
  testing::FakeHttpServer silent;
  silent.on("*", "*", FakeResponse{.stall = true});
  StoreConnection quick;
  quick.limits.total = std::chrono::milliseconds(300);
  EXPECT_EQ(message_of([&] { scanner_at(silent.base_url(), store_member(StoreMemberId::ceph), quick).check_auth(); }),
            "Ceph RGW auth failed: request has timed out");

  FakeS3Store store({});
  store.set_listing_override([](std::size_t n) -> std::optional<FakeResponse> {
    if (n == 0) return FakeResponse::text(200, "<html>portal</html>", "text/html");
    return FakeResponse::text(200, "not xml");
  });
  EXPECT_EQ(message_of([&] { scanner_at(store.endpoint()).check_auth(); }), "MinIO auth failed: response error");
  EXPECT_EQ(message_of([&] { scanner_at(store.endpoint()).check_auth(); }), "MinIO auth failed: response error");
}

TEST(StoreProbe, TlsStoresAreVerifiedWithTheGivenCa) {
  FakeS3Store store({{.name = "a"}}, {.tls = true});
  const std::string endpoint = "https://localhost:" + std::to_string(store.aws().server().port());
  StoreConnection trusted;
  trusted.http = net::HttpClient({store.aws().server().ca_file().string()});
  EXPECT_NO_THROW(scanner_at(endpoint, store_member(StoreMemberId::generic_s3), trusted).check_auth());
  EXPECT_EQ(message_of([&] { scanner_at(endpoint, store_member(StoreMemberId::generic_s3)).check_auth(); }),
            "Generic S3-Compatible auth failed: dispatch failure");
}

// Two buckets a, b plus a nameless and a blank entry: four listings and the requests each check
// makes per named bucket, at exact paths under the endpoint's prefix; five findings in check order.
TEST(StoreScan, RunsTheFourChecksWithOneListingEachAndKeepsTheirOrder) {
  FakeS3Store store(
      {{.name = "a"},
       {.name = std::nullopt},
       {.name = " \t"},
       {.name = "b",
        .objects = 5,
        .uploads = testing::old_uploads(3),
        .versions = {{"2025-01-01T00:00:00.000Z"}, {"2026-01-29T23:59:59.999Z"}, {"2025-01-01T00:00:00Z", true}}}},
      {}, "/data");
  StoreConnection connection;
  connection.clock = fixed_clock();
  auto findings = scanner_at(store.endpoint(), store_member(StoreMemberId::minio), connection).scan();
  EXPECT_EQ(store.request_log(), (std::vector<std::string>{
                                     "GET /data/",
                                     "GET /data/a?list-type=2&max-keys=1",
                                     "GET /data/a?versions&max-keys=1",
                                     "GET /data/a?uploads&max-uploads=1",
                                     "GET /data/a?website",
                                     "GET /data/a?replication",
                                     "GET /data/a?logging",
                                     "GET /data/b?list-type=2&max-keys=1",
                                     "GET /data/b?replication",
                                     "GET /data/b?logging",
                                     "GET /data/",
                                     "GET /data/a?lifecycle",
                                     "GET /data/b?lifecycle",
                                     "GET /data/",
                                     "GET /data/a?uploads&max-uploads=100",
                                     "GET /data/b?uploads&max-uploads=100",
                                     "GET /data/",
                                     "GET /data/a?versions&max-keys=200",
                                     "GET /data/b?versions&max-keys=200",
                                 }));
  EXPECT_TRUE(store.aws().signature_failures().empty());
  std::vector<WastedResource> want = {
      {"a", "MinIO", "us-east-1", "S3 Bucket", "Empty bucket (0 objects).", 1.0, "DELETE"},
      {"a", "MinIO", "us-east-1", "S3 Bucket", "No lifecycle policy configured.", 5.0, "ARCHIVE"},
      {"b", "MinIO", "us-east-1", "S3 Bucket", "No lifecycle policy configured.", 5.0, "ARCHIVE"},
      {"b", "MinIO", "us-east-1", "S3 Multipart Upload", "3 incomplete multipart uploads found.", 1.5, "DELETE"},
      {"b", "MinIO", "us-east-1", "S3 Object Version", "2 object versions older than 30 days.", 0.1, "ARCHIVE"},
  };
  ASSERT_EQ(findings.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(findings[i].id, want[i].id) << i;
    EXPECT_EQ(findings[i].details, want[i].details) << i;
    EXPECT_DOUBLE_EQ(findings[i].estimated_monthly_cost, want[i].estimated_monthly_cost) << i;
    EXPECT_EQ(findings[i].action_type, want[i].action_type) << i;
    EXPECT_EQ(findings[i].provider, want[i].provider) << i;
  }
}

TEST(StoreScan, NeverFailsAndDropsOnlyTheChecksThatFail) {
  FakeS3Store store({{.name = "a"}});
  // Missing keys: four factory failures, nothing sent.
  EXPECT_TRUE(MinioScanner("", "", "", store.endpoint()).scan().empty());
  EXPECT_TRUE(store.request_log().empty());
  // Rejected keys: four failed listings.
  EXPECT_TRUE(MinioScanner(testing::kFakeAwsAccessKey, "wrong", "", store.endpoint()).scan().empty());
  EXPECT_EQ(store.aws().signature_failures().size(), 4u);
  // The listing fails for the missing-lifecycle check alone.
  store.set_listing_override([](std::size_t n) -> std::optional<FakeResponse> {
    if (n == 1) return FakeResponse::text(503, "<Error><Code>SlowDown</Code><Message>m</Message></Error>");
    return std::nullopt;
  });
  auto findings = scanner_at(store.endpoint()).scan();
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].details, "Empty bucket (0 objects).");
}

}  // namespace
}  // namespace veydrin::s3_compatible
