// The Oracle Cloud scanner against a fake OCI that checks every signature on its own with
// OpenSSL; the regional hosts reach it over TLS through the client's connect-to map.
// Follows oci-go-sdk's models (core 20160918 Instance, Volume, BootVolume, VolumeAttachment, PublicIp,
// VolumeBackupPolicyAssignment;
// loadbalancer 20170115 LoadBalancer; objectstorage Bucket, ObjectVersionCollection, MultipartUpload,
// ObjectLifecyclePolicy; identity Compartment) and the OCI HTTP Signatures guide.
#include "core/providers/oracle/oracle_scanner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/net/crypto.h"
#include "core/net/sign/signing_seams.h"
#include "core/providers/oracle/oracle_signing.h"
#include "tests/core/providers/shared/signed_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/cloud_signature_verifiers.h"
#include "tests/support/fake_cloud_tokens.h"
#include "tests/support/proof_table.h"
#include "tests/support/temp_dir.h"

namespace veydrin::oracle {
namespace {

using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::FakeResponse;

const testing::RsaTestKey& test_key() {
  static const testing::RsaTestKey key = testing::RsaTestKey::create(2048);
  return key;
}

constexpr const char* kTenancy = "ocid1.tenancy.oc1..t&x=1";
constexpr const char* kTenancyEncoded = "ocid1.tenancy.oc1..t%26x%3D1";

FakeResponse json(std::string body, int status = 200) { return testing::json_answer(std::move(body), status); }

TEST(OracleSigning, SignedDatesAreEnglishAndFixed) {
  EXPECT_EQ(net::sign::http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(net::sign::http_date(1797402710), "Wed, 16 Dec 2026 06:31:50 GMT");
  EXPECT_EQ(net::sign::http_date(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
}

// The signature over a header list equals what the openssl tool makes of the same signing
// string and key: the documented GET order and the scanner's own order alike.
TEST(OracleSigning, MatchesTheOpensslToolOverAnyHeaderOrder) {
  testing::TempDir dir;
  const auto key_file = dir / "key.pem";
  std::ofstream(key_file) << test_key().pkcs8_pem;
  const SignedHeaders orders[] = {
      {{"date", "Thu, 05 Jan 2014 21:31:40 GMT"},
       {"(request-target)", request_target("GET", "/20160918/instances?availabilityDomain=Pjwf%3A%20PHX-AD-1")},
       {"host", "iaas.us-phoenix-1.oraclecloud.com"}},
      {{"(request-target)", request_target("get", "/n/")},
       {"host", "objectstorage.us-ashburn-1.oraclecloud.com"},
       {"date", "Wed, 16 Dec 2026 06:31:50 GMT"}},
  };
  EXPECT_EQ(signing_string(orders[1]),
            "(request-target): get /n/\nhost: objectstorage.us-ashburn-1.oraclecloud.com\n"
            "date: Wed, 16 Dec 2026 06:31:50 GMT");
  const auto key = read_pkcs8_rsa_key(test_key().pkcs8_pem);
  for (const auto& headers : orders) {
    auto tool = testing::run_program(
        {"sh", "-c", "openssl dgst -sha256 -sign \"$1\" | openssl base64 -A", "sh", key_file.string()},
        signing_string(headers));
    if (tool.exit_code != 0) GTEST_SKIP() << "skipped: the openssl tool is not usable: " << tool.err;
    std::string names;
    for (const auto& h : headers) names += (names.empty() ? "" : " ") + h.first;
    EXPECT_EQ(authorization(headers, "t/u/f", key),
              "Signature version=\"1\",keyId=\"t/u/f\",algorithm=\"rsa-sha256\",headers=\"" + names +
                  "\",signature=\"" + tool.out + "\"");
  }
}

// Oracle's published test key and the signatures its request-signing documentation gives for
// a GET and a POST: ours must be the same bytes. The key is published as PKCS#1 ("BEGIN RSA
// PRIVATE KEY"); this is it converted with `openssl pkcs8 -topk8 -nocrypt`, the form the signer
// reads. A public example key, no secret.
constexpr const char* kPublishedKey = R"(-----BEGIN PRIVATE KEY-----
MIICeAIBADANBgkqhkiG9w0BAQEFAASCAmIwggJeAgEAAoGBAMIUQ0bDffIaKHL3
akONlCGXQLfqs8mP4K99ILz6rbyHEDXrVAU1R3XfC4JNRyrRB3aqwF7/aEXJzYMI
kmDSHUvvz7pnhQxHsQ5yl91QT0d/eb+Gz4VRHjm4El4MrUdIUcPxscoPqS/wU8Z8
lOi1z7bGMnChiL7WGqnV8h6RrGzJAgMBAAECgYEAlHxmQJS/HmTO/6612XtPkyei
t1PVO+hdckZcrtln5S68w1QJ03ZA9ziwGIBBa8vDVxIq3kOwpnxQROlg/Lyk9iec
MTPZ0NiJp7D37ESm5vJ5bagfhnHvXCoG04qSrCtdr+nN2mK5xFGOTq8TphjsQEGz
+Du5qdWkaJs5UASyofUCQQDsOSNUfbxYNSB/Weq9+fYqPoJPuchwTeMYmxlnvOVm
YGYcUM40wtStdH9mbelHmbS0KYGprlEr3m7jXaO3V08jAkEA0lPe/ymeS2HjxtCj
98p6Xq4RjJuhG0Dn+4e4eRnoVAXs5SQaiByZImW451zm3qEjVWwufRBkSNBkwQ5a
v7ApIwJBAILiRckSwcC97vug/oe0b8iISfuSnJRdE28WwMTRzOkkkG8v9pEVQnG5
Er3WOGMLrywDs2wowaDk5dvkjkmPfrECQQCAhPtoU5gEXAaBABCRY0ou/JKApsBl
FN4sFpykcy5B2XUN92e28DKqkBnSVjREqZYbpoUpqpB85coLJahSJWSdAkBeuWDJ
IVyL/a54qUgTVCoiItJnxXw6WkUtGdvWnMjtTXJBedMAQVgznrTImXNSk5vVXhxJ
wZ3frm2JIy/Es69M
-----END PRIVATE KEY-----
)";

TEST(OracleSigning, ReproducesThePublishedSignatures) {
  const std::string date = "Thu, 05 Jan 2014 21:31:40 GMT";
  const std::string host = "iaas.us-phoenix-1.oraclecloud.com";
  const std::string key_id =
      "ocid1.tenancy.oc1..aaaaaaaaba3pv6wkcr4jqae5f15p2b2m2yt2j6rx32uzr4h25vqstifsfdsq/"
      "ocid1.user.oc1..aaaaaaaat5nvwcna5j6aqzjcaty5eqbb6qt2jvpkanghtgdaqedqw3rynjq/"
      "20:3b:97:13:55:1c:5b:0d:d3:37:d8:50:4e:c5:3a:34";
  const std::string body =
      "{\n"
      "    \"compartmentId\": "
      "\"ocid1.compartment.oc1..aaaaaaaam3we6vgnherjq5q2idnccdflvjsnog7mlr6rtdb25gilchfeyjxa\",\n"
      "    \"instanceId\": \"ocid1.instance.oc1.phx.abuw4ljrlsfiqw6vzzxb43vyypt4pkodawglp3wqxjqofakrwvou52gb6s5a\",\n"
      "    \"volumeId\": \"ocid1.volume.oc1.phx.abyhqljrgvttnlx73nmrwfaux7kcvzfs3s66izvxf2h4lgvyndsdsnoiwr5q\"\n"
      "}";
  // The body's published length and SHA-256, so that the POST case signs the documented request.
  ASSERT_EQ(body.size(), 316u);
  ASSERT_EQ(net::base64(net::sha256(body)), "V9Z20UJTvkvpJ50flBzKE32+6m2zJjweHpDMX/U4Uy0=");

  struct Case {
    SignedHeaders headers;
    std::string signature;
  };
  const Case cases[] = {
      {{{"date", date},
        {"(request-target)",
         request_target("GET",
                        "/20160918/instances?availabilityDomain=Pjwf%3A%20PHX-AD-1&compartmentId=ocid1.compartment."
                        "oc1..aaaaaaaam3we6vgnherjq5q2idnccdflvjsnog7mlr6rtdb25gilchfeyjxa&displayName=TeamXInstances&"
                        "volumeId=ocid1.volume.oc1.phx.abyhqljrgvttnlx73nmrwfaux7kcvzfs3s66izvxf2h4lgvyndsdsnoiwr5q")},
        {"host", host}},
       "GBas7grhyrhSKHP6AVIj/h5/Vp8bd/peM79H9Wv8kjoaCivujVXlpbKLjMPeDUhxkFIWtTtLBj3sUzaFj34XE6YZAHc9r2DmE4pMwOAy/"
       "kiITcZxa1oHPOeRheC0jP2dqbTll8fmTZVwKZOKHYPtrLJIJQHJjNvxFWeHQjMaR7M="},
      {{{"date", date},
        {"(request-target)", request_target("POST", "/20160918/volumeAttachments")},
        {"host", host},
        {"content-length", "316"},
        {"content-type", "application/json"},
        {"x-content-sha256", "V9Z20UJTvkvpJ50flBzKE32+6m2zJjweHpDMX/U4Uy0="}},
       "Mje8vIDPlwIHmD/cTDwRxE7HaAvBg16JnVcsuqaNRim23fFPgQfLoOOxae6WqKb1uPjYEl0qIdazWaBy/"
       "Ml8DRhqlocMwoSXv0fbukP8J5N80LCmzT/FFBvIvTB91XuXI3hYfP9Zt1l7S6ieVadHUfqBedWH0itrtPJBgKmrWso="},
  };
  const auto key = read_pkcs8_rsa_key(kPublishedKey);
  for (const auto& c : cases) {
    std::string names;
    for (const auto& h : c.headers) names += (names.empty() ? "" : " ") + h.first;
    EXPECT_EQ(authorization(c.headers, key_id, key), "Signature version=\"1\",keyId=\"" + key_id +
                                                         "\",algorithm=\"rsa-sha256\",headers=\"" + names +
                                                         "\",signature=\"" + c.signature + "\"")
        << names;
  }
}

// Follows oci-go-sdk's models: core (instances, instancePools, bootVolumes, volumes, their
// attachments, publicIps), identity (compartments), loadbalancer (on the iaas host, /20170115) and
// objectstorage (buckets, object versions, uploads, pre-authenticated requests).
struct OracleFake {
  FakeHttpServer server{
      {.tls = true, .dns_names = {"*.us-ashburn-1.test-cloud.example", "*.us-ashburn-1.oci.test-cloud.example"}}};
  testing::FakeOracleUser user{std::string(kTenancy) + "/ocid1.user.oc1..u/aa:bb", test_key().public_pem};

  OracleFake() {
    on("/20160918/instancePools", json("[]"));
    on("/20160918/volumeBackupPolicyAssignments", json("[]"));
  }

  void on(std::string path, testing::FakeHandler answer) {
    server.on("GET", std::move(path), testing::oracle_signed(user, std::move(answer)));
  }
  void on(std::string path, FakeResponse fixed) {
    on(std::move(path), [fixed](const FakeRequest&) { return fixed; });
  }
  OracleScanner scanner(std::string key = test_key().pkcs8_pem, std::string region = "us-ashburn-1") const {
    OracleSettings settings;
    settings.domain = "test-cloud.example";
    settings.extra_ca_file = server.ca_file().string();
    for (const char* service : {"iaas", "objectstorage"})
      settings.connect_to.push_back(server.connect_to(std::string(service) + ".us-ashburn-1.test-cloud.example"));
    settings.connect_to.push_back(server.connect_to("identity.us-ashburn-1.oci.test-cloud.example"));
    settings.clock = [] { return std::int64_t{1797402710}; };
    return OracleScanner(kTenancy, "ocid1.user.oc1..u", "aa:bb", std::move(key), std::move(region), settings);
  }
};

using testing::id_costs;
using testing::IdCosts;

TEST(OracleScanner, ListChecksOverSignedRequests) {
  OracleFake fake;
  fake.on("/20160918/instances", [](const FakeRequest& r) {
    EXPECT_EQ(r.query, std::string("compartmentId=") + kTenancyEncoded + "&lifecycleState=STOPPED");
    return json(
        R"([{"id":"i1","displayName":"web","lifecycleState":"STOPPED"},{"id":"i2","lifecycleState":"STOPPED"}])");
  });
  fake.on("/20160918/bootVolumes", json(R"([
      {"id":"b1","displayName":"old","sizeInGBs":50,"lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"},
      {"id":"b2","sizeInGBs":200,"lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"},
      {"id":"b3","displayName":"in use","sizeInGBs":200,"lifecycleState":"AVAILABLE","availabilityDomain":"AD-2"},
      {"id":"b4","sizeInGBs":"9","lifecycleState":"AVAILABLE","availabilityDomain":"AD-2"},
      {"id":"b5","lifecycleState":"PROVISIONING","availabilityDomain":"AD-2"}])"));
  fake.on("/20160918/compartments", json("[]"));
  fake.on("/20160918/bootVolumeAttachments", [](const FakeRequest& r) {
    if (r.query.starts_with("availabilityDomain=AD-2"))
      return json(
          R"([{"bootVolumeId":"b3","lifecycleState":"ATTACHED"},{"bootVolumeId":"b4","lifecycleState":"DETACHED"}])");
    return json("[]");
  });
  // Volumes: two pages, and an attachment that is still coming up.
  fake.on("/20160918/volumes", [](const FakeRequest& r) {
    if (r.query.find("page=next%201") != std::string::npos)
      return json(R"([{"id":"v3","sizeInGBs":50,"lifecycleState":"AVAILABLE"}])");
    FakeResponse first = json(R"([{"id":"v1","sizeInGBs":1024,"lifecycleState":"AVAILABLE"},
        {"id":"v2","sizeInGBs":1024,"lifecycleState":"AVAILABLE"},{"id":"v4","lifecycleState":"FAULTY"}])");
    first.headers.emplace_back("opc-next-page", "next 1");
    return first;
  });
  fake.on("/20160918/volumeAttachments",
          json(R"([{"volumeId":"v2","lifecycleState":"ATTACHING"},{"volumeId":"v1","lifecycleState":"DETACHED"}])"));
  fake.on("/20170115/loadBalancers", json(R"([
      {"id":"l1","lifecycleState":"ACTIVE","backendSets":{}},{"id":"l2","lifecycleState":"ACTIVE"},
      {"id":"l3","lifecycleState":"ACTIVE","backendSets":{"a":{}}},{"id":"l4","lifecycleState":"FAILED"}])"));
  fake.on("/20160918/publicIps", json(R"([
      {"id":"p1","lifecycleState":"AVAILABLE","ipAddress":"203.0.113.9"},{"id":"p2","lifecycleState":"UNASSIGNED"},
      {"id":"p3","lifecycleState":"ASSIGNED"},{"id":"p4","lifecycleState":"AVAILABLE","assignedEntityId":"x"},
      {"id":"p5","lifecycleState":"AVAILABLE","assignedEntityId":""}])"));

  auto scanner = fake.scanner();
  auto instances = scanner.scan_instances().found;
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0],
            (WastedResource{"i1", "Oracle", "us-ashburn-1", "Compute Instance", "Stopped: web", 0.0, "DELETE"}));
  EXPECT_EQ(instances[1].details, "Stopped: ");
  auto boot = scanner.scan_boot_volumes().found;
  EXPECT_EQ(id_costs(boot), (IdCosts{{"b1", 2.0}, {"b2", 5.0}, {"b4", 2.0}}));
  EXPECT_EQ(boot[1].details, "Unattached boot volume: Unnamed");
  EXPECT_EQ(id_costs(scanner.scan_block_volumes().found), (IdCosts{{"v1", 25.6}, {"v3", 3.0}}));
  EXPECT_EQ(id_costs(scanner.scan_load_balancers().found), (IdCosts{{"l1", 20.0}, {"l2", 20.0}}));
  auto ips = scanner.scan_reserved_ips().found;
  EXPECT_EQ(id_costs(ips), (IdCosts{{"p1", 3.0}, {"p2", 3.0}, {"p5", 3.0}}));
  EXPECT_EQ(ips[1].details, "Unassigned Reserved IP: unknown");
  for (const auto& r : fake.server.requests()) {
    EXPECT_TRUE(r.header("Host")->ends_with(".us-ashburn-1.test-cloud.example") ||
                r.header("Host") == "identity.us-ashburn-1.oci.test-cloud.example")
        << *r.header("Host");
    EXPECT_EQ(r.header("date"), "Wed, 16 Dec 2026 06:31:50 GMT");
  }
}

TEST(OracleScanner, ObjectStorageAsksForTheStatisticsAndSignsThatPath) {
  OracleFake fake;
  fake.on("*", [](const FakeRequest& r) {
    const std::string prefix = "/n/name%20space/b/";
    std::string rest = r.path.substr(prefix.size());
    std::string name = rest.substr(0, rest.find('/'));
    std::string tail = rest.substr(name.size());
    if (tail == "/objectversions") {
      EXPECT_EQ(r.query, "limit=1");
      if (name == "versions") return json(R"({"items":[{"name":"k","versionId":"v1","isDeleteMarker":false}]})");
      if (name == "refused") return json(R"({"code":"NotAuthorizedOrNotFound","message":"no"})", 404);
      return json(R"({"items":[],"prefixes":[]})");
    }
    if (tail == "/u") {
      if (name == "uploads")
        return json(R"([{"namespace":"name space","bucket":"uploads","object":"k",)"
                    R"("uploadId":"u1","timeCreated":"2026-12-15T00:00:00Z"}])");
      return json("[]");
    }
    if (tail == "/p/") return json("[]");
    if (tail == "/l") {
      if (name == "ruled") return json(R"({"items":[{"name":"expire","action":"DELETE","isEnabled":true}]})");
      if (name == "policy-refused") return json(R"({"code":"NotAuthorized","message":"no"})", 403);
      return json(R"({"code":"LifecyclePolicyNotFound","message":"none"})", 404);
    }
    EXPECT_EQ(r.query, "fields=approximateCount%2CapproximateSize");
    auto details = [&](int count, std::int64_t size) {
      return json(R"({"name":")" + name + R"(","approximateCount":)" + std::to_string(count) +
                  R"(,"approximateSize":)" + std::to_string(size) + "}");
    };
    if (name == "empty" || name == "versions" || name == "uploads" || name == "refused") return details(0, 0);
    if (name == "big" || name == "ruled" || name == "policy-refused") return details(9, 5368709120);
    if (name == "one-gib") return details(3, 1073741824);
    // Objects of no bytes: approximateSize 0 says nothing of the count.
    if (name == "zero-bytes") return details(2, 0);
    if (name == "a%2Fb") return json(R"({"name":"a/b","approximateCount":0,"approximateSize":0})");
    // A replication policy's source and its read-only destination.
    if (name == "source")
      return json(R"({"name":"source","approximateCount":0,"approximateSize":0,"replicationEnabled":true,)"
                  R"("isReadOnly":false})");
    if (name == "replica")
      return json(R"({"name":"replica","approximateCount":0,"approximateSize":0,"replicationEnabled":false,)"
                  R"("isReadOnly":true})");
    if (name == "locked")
      return json(R"({"code":"BucketNotFound","message":"Either the bucket does not exist or you are not authorized"})",
                  404);
    return json(R"({"name":"nosize","approximateSize":null})");
  });
  fake.on("/n/", json(R"("name space")"));
  fake.on("/n/name%20space/b", json(R"([{"name":"empty"},{"name":"versions"},{"name":"uploads"},{"name":"refused"},
      {"name":"big"},{"name":"ruled"},{"name":"policy-refused"},{"name":"one-gib"},{"name":"nosize"},
      {"nope":1},{"name":"a/b"},{"name":"locked"},{"name":"source"},{"name":"replica"},
      {"name":"zero-bytes"}])"));
  auto result = fake.scanner().scan_object_storage();
  // Statistics not given, an entry without a name, refused details, listings or policy leave the
  // bucket unknown, never clean.
  std::vector<std::string> unjudged;
  for (const auto& u : result.unjudged) unjudged.push_back(u.request);
  EXPECT_EQ(unjudged, (std::vector<std::string>{"refused versions, uploads and pre-authenticated requests",
                                                "policy-refused lifecycle policy", "nosize details",
                                                "bucket list entry", "locked details"}));
  // A bucket that lists a version or an upload in progress is not empty; one with a lifecycle
  // policy is not "lacking" one.
  EXPECT_EQ(testing::id_costs(result.found), (testing::IdCosts{{"empty", 0.0}, {"big", 0.1}, {"a/b", 0.0}}));
  EXPECT_EQ(result.found[0],
            (WastedResource{"empty", "Oracle", "us-ashburn-1", "Object Storage", "Empty Bucket", 0.0, "DELETE"}));
  EXPECT_EQ(result.found[1], (WastedResource{"big", "Oracle", "us-ashburn-1", "Object Storage",
                                             "Bucket (5.0 GB) lacks Lifecycle Policy.", 0.1, "ARCHIVE"}));
}

// An attachment lives in its instance's compartment: the attachments of every accessible
// compartment are read before a volume of the tenancy is called unattached.
TEST(OracleScanner, AttachmentsInAnyCompartmentKeepTheirVolumes) {
  OracleFake fake;
  fake.on("/20160918/compartments", [](const FakeRequest& r) {
    EXPECT_EQ(r.query, std::string("accessLevel=ACCESSIBLE&compartmentId=") + kTenancyEncoded +
                           "&compartmentIdInSubtree=true&lifecycleState=ACTIVE");
    EXPECT_EQ(r.header("Host"), "identity.us-ashburn-1.oci.test-cloud.example");
    return json(R"([{"id":"ocid1.compartment.oc1..dev","name":"dev","lifecycleState":"ACTIVE"},
        {"id":"ocid1.compartment.oc1..gone","lifecycleState":"DELETED"}])");
  });
  fake.on("/20160918/volumes", json(R"([{"id":"v-dev","lifecycleState":"AVAILABLE","sizeInGBs":10},
      {"id":"v-free","lifecycleState":"AVAILABLE","sizeInGBs":10}])"));
  fake.on("/20160918/volumeAttachments", [](const FakeRequest& r) {
    if (r.query == "compartmentId=ocid1.compartment.oc1..dev")
      return json(R"([{"volumeId":"v-dev","instanceId":"i-dev","lifecycleState":"ATTACHED"}])");
    return json("[]");
  });
  fake.on("/20160918/bootVolumes", json(R"([{"id":"b-dev","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"},
      {"id":"b-free","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"}])"));
  fake.on("/20160918/bootVolumeAttachments", [](const FakeRequest& r) {
    if (r.query == "availabilityDomain=AD-1&compartmentId=ocid1.compartment.oc1..dev")
      return json(R"([{"bootVolumeId":"b-dev","lifecycleState":"ATTACHED"}])");
    return json("[]");
  });
  auto scanner = fake.scanner();
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_block_volumes().found), std::vector<std::string>{"v-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_boot_volumes().found), std::vector<std::string>{"b-free"});
  // The other lists keep the tenancy's scope.
  for (const auto& r : fake.server.requests()) {
    if (r.path == "/20160918/volumes") {
      EXPECT_EQ(r.query, std::string("compartmentId=") + kTenancyEncoded + "&lifecycleState=AVAILABLE");
    }
  }
}

// What the code did before: a stopped instance of an instance pool, a volume in a volume group or
// with a backup policy assigned, and an empty bucket that a pre-authenticated request opens got
// DELETE.
TEST(OracleProof, EveryMemberThatShowsUseKeepsDeleteAway) {
  OracleFake fake;
  // Registered first: the latest matching script wins, and these are the bucket paths alone.
  fake.on("*", [](const FakeRequest& r) {
    const std::string prefix = "/n/ns/b/";
    std::string rest = r.path.substr(prefix.size());
    std::string name = rest.substr(0, rest.find('/'));
    std::string tail = rest.substr(name.size());
    if (tail == "/objectversions")
      return json(name == "o-versions" ? R"({"items":[{"name":"k","versionId":"v1"}]})" : R"({"items":[]})");
    if (tail == "/u") return json(name == "o-uploads" ? R"([{"object":"k","uploadId":"u"}])" : "[]");
    if (tail == "/p/") {
      if (name == "o-shared")
        return json(R"([{"id":"p1","name":"drop","accessType":"AnyObjectWrite",
          "timeExpires":"2027-06-01T00:00:00Z","timeCreated":"2026-01-01T00:00:00Z"}])");
      // An expired request opens nothing.
      return json(R"([{"id":"p0","name":"old","accessType":"AnyObjectWrite","timeExpires":"2026-01-01T00:00:00Z",
          "timeCreated":"2025-01-01T00:00:00Z"}])");
    }
    std::string extra;
    if (name == "o-source") extra = R"(,"replicationEnabled":true)";
    if (name == "o-replica") extra = R"(,"isReadOnly":true)";
    if (name == "o-events") extra = R"(,"objectEventsEnabled":true)";
    return json(R"({"name":")" + name + R"(","approximateCount":)" + (name == "o-objects" ? "4" : "0") +
                R"(,"approximateSize":)" + (name == "o-objects" ? "40" : "0") + extra + "}");
  });
  fake.on("/20160918/compartments", json("[]"));
  fake.on("/20160918/instances", json(R"([{"id":"i-unused","lifecycleState":"STOPPED"},
      {"id":"i-stopping","lifecycleState":"STOPPING"},{"id":"i-pooled","lifecycleState":"STOPPED"},
      {"id":"i-reserved","lifecycleState":"STOPPED","capacityReservationId":"ocid1.capacityreservation.oc1..r"},
      {"id":"i-dedicated","lifecycleState":"STOPPED","dedicatedVmHostId":"ocid1.dedicatedvmhost.oc1..h"}])"));
  fake.on("/20160918/instancePools", json(R"([{"id":"ocid1.instancepool.oc1..p","lifecycleState":"STOPPED",
      "size":1},{"id":"ocid1.instancepool.oc1..gone","lifecycleState":"TERMINATED","size":0}])"));
  fake.on("/20160918/instancePools/ocid1.instancepool.oc1..p/instances",
          json(R"([{"id":"i-pooled","state":"Stopped","availabilityDomain":"AD-1"}])"));
  auto volumes = [](const char* prefix, const char* replicas) {
    const std::string p = prefix;
    return json(R"([{"id":")" + p + R"(-unused","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"},
        {"id":")" +
                p + R"(-restoring","lifecycleState":"RESTORING","availabilityDomain":"AD-1"},
        {"id":")" +
                p + R"(-hydrating","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1","isHydrated":false},
        {"id":")" +
                p + R"(-grouped","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1",
         "volumeGroupId":"ocid1.volumegroup.oc1..g"},
        {"id":")" +
                p + R"(-replicated","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1",")" + replicas +
                R"(":[{"availabilityDomain":"AD-2"}]},
        {"id":")" +
                p + R"(-attached","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"},
        {"id":")" +
                p + R"(-backed","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"}])");
  };
  // GetVolumeBackupPolicyAssetAssignment: the one policy assigned to the asset, else an empty list.
  fake.on("/20160918/volumeBackupPolicyAssignments", [](const FakeRequest& r) {
    if (r.query == "assetId=v-backed" || r.query == "assetId=b-backed")
      return json(
          R"([{"assetId":")" + r.query.substr(8) +
          R"(","id":"ocid1.volumebackuppolicyassignment.oc1..a","policyId":"ocid1.volumebackuppolicy.oc1..gold",)"
          R"("timeCreated":"2026-01-01T00:00:00Z"}])");
    return json("[]");
  });
  fake.on("/20160918/volumes", volumes("v", "blockVolumeReplicas"));
  fake.on("/20160918/volumeAttachments", json(R"([{"volumeId":"v-attached","lifecycleState":"ATTACHED"}])"));
  fake.on("/20160918/bootVolumes", volumes("b", "bootVolumeReplicas"));
  fake.on("/20160918/bootVolumeAttachments", json(R"([{"bootVolumeId":"b-attached","lifecycleState":"ATTACHED"}])"));
  fake.on("/n/", json(R"("ns")"));
  fake.on("/n/ns/b", json(R"([{"name":"o-unused"},{"name":"o-objects"},{"name":"o-source"},{"name":"o-replica"},
      {"name":"o-events"},{"name":"o-versions"},{"name":"o-uploads"},{"name":"o-shared"}])"));
  auto scanner = fake.scanner();
  {
    testing::ProofRun proof("tests/core/providers/oracle/proof/oracle_compute_idle.proof.md");
    proof.judge(scanner.scan_instances(), {"i-unused", "i-stopping", "i-pooled", "i-reserved", "i-dedicated"});
  }
  const std::vector<std::string> volume_cases = {"unused",     "restoring", "hydrating", "grouped",
                                                 "replicated", "attached",  "backed"};
  auto fed = [&](const std::string& prefix) {
    std::vector<std::string> ids;
    for (const auto& c : volume_cases) ids.push_back(prefix + "-" + c);
    return ids;
  };
  {
    testing::ProofRun proof("tests/core/providers/oracle/proof/oracle_block_orphan.proof.md");
    proof.judge(scanner.scan_block_volumes(), fed("v"));
  }
  {
    testing::ProofRun proof("tests/core/providers/oracle/proof/oracle_boot_orphan.proof.md");
    proof.judge(scanner.scan_boot_volumes(), fed("b"));
  }
  testing::ProofRun proof("tests/core/providers/oracle/proof/oracle_obj_unused.proof.md");
  auto buckets = scanner.scan_object_storage();
  EXPECT_TRUE(buckets.unjudged.empty()) << unjudged_text(buckets.unjudged);
  proof.judge(buckets,
              {"o-unused", "o-objects", "o-source", "o-replica", "o-events", "o-versions", "o-uploads", "o-shared"});
}

// One resource per state and member oci-go-sdk names for use or passage; only the truly unused
// one of each list is advised for deletion.
// What the code did before: a load balancer protected from deletion, or one still listening, got
// DELETE, and a load balancer or reserved IP without its lifecycle state passed in silence.
TEST(OracleProof, EveryAddressAndLoadBalancerMemberThatShowsUseKeepsDeleteAway) {
  OracleFake fake;
  fake.on("/20160918/compartments", json("[]"));
  fake.on("/20170115/loadBalancers", json(R"([
      {"id":"lb-unused","lifecycleState":"ACTIVE","backendSets":{},"listeners":{},"isDeleteProtectionEnabled":false},
      {"id":"lb-sets","lifecycleState":"ACTIVE","backendSets":{"web":{"name":"web","backends":[]}}},
      {"id":"lb-protected","lifecycleState":"ACTIVE","isDeleteProtectionEnabled":true},
      {"id":"lb-creating","lifecycleState":"CREATING"},
      {"id":"lb-listening","lifecycleState":"ACTIVE","listeners":{"https":{"name":"https","port":443,
       "protocol":"HTTP","defaultBackendSetName":"gone"}}},
      {"id":"lb-unstated","backendSets":{}}])"));
  fake.on("/20160918/publicIps", json(R"([
      {"id":"p-unused","lifecycleState":"AVAILABLE","lifetime":"RESERVED","scope":"REGION"},
      {"id":"p-assigned","lifecycleState":"ASSIGNED","assignedEntityId":"ocid1.privateip.oc1..a",
       "assignedEntityType":"PRIVATE_IP"},
      {"id":"p-nat","lifecycleState":"AVAILABLE","assignedEntityType":"NAT_GATEWAY"},
      {"id":"p-assigning","lifecycleState":"ASSIGNING"},
      {"id":"p-private","lifecycleState":"AVAILABLE","privateIpId":"ocid1.privateip.oc1..p"},
      {"id":"p-unstated","lifetime":"RESERVED"}])"));
  auto scanner = fake.scanner();
  {
    testing::ProofRun proof("tests/core/providers/oracle/proof/oracle_lb_idle.proof.md");
    auto lbs = scanner.scan_load_balancers();
    proof.judge(lbs, {"lb-unused", "lb-sets", "lb-protected", "lb-creating", "lb-listening"});
    // lifecycleState is mandatory in LoadBalancer: one left out is unknown, not passing.
    ASSERT_EQ(lbs.unjudged.size(), 1u);
    EXPECT_EQ(lbs.unjudged[0].request, "lb-unstated lifecycleState");
  }
  testing::ProofRun proof("tests/core/providers/oracle/proof/oracle_ip_unused.proof.md");
  auto ips = scanner.scan_reserved_ips();
  proof.judge(ips, {"p-unused", "p-assigned", "p-nat", "p-assigning", "p-private"});
  ASSERT_EQ(ips.unjudged.size(), 1u);
  EXPECT_EQ(ips.unjudged[0].request, "p-unstated lifecycleState");
}

TEST(OracleScanner, OnlyProvenUnusedResourcesAreAdvisedForDeletion) {
  OracleFake fake;
  fake.on("/20160918/compartments", json("[]"));
  fake.on("/20160918/instances", json(R"([{"id":"i-stopping","lifecycleState":"STOPPING"},
      {"id":"i-starting","lifecycleState":"STARTING"},{"id":"i-free","lifecycleState":"STOPPED"}])"));
  fake.on("/20160918/volumes", json(R"([{"id":"v-provisioning","lifecycleState":"PROVISIONING"},
      {"id":"v-restoring","lifecycleState":"RESTORING"},{"id":"v-faulty","lifecycleState":"FAULTY"},
      {"id":"v-hydrating","lifecycleState":"AVAILABLE","isHydrated":false},
      {"id":"v-replicated","lifecycleState":"AVAILABLE","blockVolumeReplicas":[{"blockVolumeReplicaId":"r",
       "availabilityDomain":"AD-2"}]},
      {"id":"v-attaching","lifecycleState":"AVAILABLE"},{"id":"v-detaching","lifecycleState":"AVAILABLE"},
      {"id":"v-free","lifecycleState":"AVAILABLE","isHydrated":true,"blockVolumeReplicas":[]}])"));
  fake.on("/20160918/volumeAttachments", json(R"([{"volumeId":"v-attaching","lifecycleState":"ATTACHING"},
      {"volumeId":"v-detaching","lifecycleState":"DETACHING"},{"volumeId":"v-free","lifecycleState":"DETACHED"}])"));
  fake.on("/20160918/bootVolumes", json(R"([{"id":"b-replicated","lifecycleState":"AVAILABLE","availabilityDomain":"A",
      "bootVolumeReplicas":[{"bootVolumeReplicaId":"r","availabilityDomain":"B"}]},
      {"id":"b-free","lifecycleState":"AVAILABLE","availabilityDomain":"A"}])"));
  fake.on("/20160918/bootVolumeAttachments", json("[]"));
  fake.on("/20170115/loadBalancers", json(R"([{"id":"lb-creating","lifecycleState":"CREATING"},
      {"id":"lb-sets","lifecycleState":"ACTIVE","backendSets":{"web":{"name":"web","backends":[]}}},
      {"id":"lb-free","lifecycleState":"ACTIVE","backendSets":{}}])"));
  fake.on("/20160918/publicIps", json(R"([{"id":"p-assigned","lifecycleState":"ASSIGNED","assignedEntityId":"x"},
      {"id":"p-assigning","lifecycleState":"ASSIGNING"},{"id":"p-unassigning","lifecycleState":"UNASSIGNING"},
      {"id":"p-provisioning","lifecycleState":"PROVISIONING"},
      {"id":"p-private","lifecycleState":"AVAILABLE","privateIpId":"ocid1.privateip.oc1..p"},
      {"id":"p-free","lifecycleState":"AVAILABLE","assignedEntityId":""}])"));
  auto scanner = fake.scanner();
  using V = std::vector<std::string>;
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_instances().found), V{"i-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_block_volumes().found), V{"v-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_boot_volumes().found), V{"b-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_load_balancers().found), V{"lb-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_reserved_ips().found), V{"p-free"});
  // Load balancers answer on the iaas host.
  for (const auto& r : fake.server.requests()) {
    if (r.path == "/20170115/loadBalancers") {
      EXPECT_EQ(r.header("Host"), "iaas.us-ashburn-1.test-cloud.example");
    }
  }
}

// What a judgement needs and the answer leaves out, or a backup policy assignment the provider
// refuses, is a record: before, an instance or volume without its state passed in silence.
TEST(OracleScanner, WhatCannotBeJudgedIsARecord) {
  OracleFake fake;
  fake.on("/20160918/compartments", json("[]"));
  fake.on("/20160918/instances", json(R"([{"lifecycleState":"STOPPED","displayName":"anon"},{"id":"i-unstated"},
      {"id":"i-free","lifecycleState":"STOPPED"}])"));
  fake.on("/20160918/volumes",
          json(R"([{"id":"v-unstated","sizeInGBs":10},{"id":"v-refused","lifecycleState":"AVAILABLE"},
      {"id":"v-free","lifecycleState":"AVAILABLE"}])"));
  fake.on("/20160918/volumeAttachments", json("[]"));
  fake.on("/20160918/bootVolumes", json(R"([{"id":"b-nowhere","lifecycleState":"AVAILABLE"},
      {"id":"b-free","lifecycleState":"AVAILABLE","availabilityDomain":"AD-1"}])"));
  fake.on("/20160918/bootVolumeAttachments", json("[]"));
  fake.on("/20160918/volumeBackupPolicyAssignments", [](const FakeRequest& r) {
    if (r.query == "assetId=v-refused")
      return json(
          R"({"code":"NotAuthorizedOrNotFound","message":"Authorization failed or requested resource not found."})",
          404);
    return json("[]");
  });
  auto scanner = fake.scanner();
  const struct {
    CheckResult result;
    std::string found;
    std::vector<std::string> unjudged;
  } cases[] = {
      {scanner.scan_instances(), "i-free", {"instance id", "i-unstated lifecycleState"}},
      {scanner.scan_block_volumes(), "v-free", {"v-unstated lifecycleState", "v-refused backup policy assignment"}},
      {scanner.scan_boot_volumes(), "b-free", {"b-nowhere availabilityDomain"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::ids_of_findings(c.result.found), std::vector<std::string>{c.found});
    std::vector<std::string> requests;
    for (const auto& u : c.result.unjudged) requests.push_back(u.request);
    EXPECT_EQ(requests, c.unjudged) << c.found;
  }
}

TEST(OracleScanner, RefusedOrUnusableCredentialsFailBeforeOrAtTheProvider) {
  OracleFake fake;
  fake.on("/20160918/instances", json("[]"));
  // A key the fake does not know: refused, and the refusal is the error.
  auto other = testing::RsaTestKey::create(2048);
  try {
    fake.scanner(other.pkcs8_pem).scan_instances();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("OCI Error: {\"code\":\"NotAuthenticated\"")) << e.what();
  }
  fake.server.clear_requests();
  // PKCS#1, encrypted PKCS#8 and EC keys fail before anything is sent; so does a bad region.
  testing::TempDir dir;
  std::ofstream(dir / "k.pem") << test_key().pkcs8_pem;
  auto encrypted = testing::run_program(
      {"openssl", "pkcs8", "-topk8", "-in", (dir / "k.pem").string(), "-passout", "pass:secret", "-v2", "aes-256-cbc"});
  auto ec = testing::run_program({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"});
  std::vector<std::string> bad_keys = {test_key().pkcs1_pem, "not a key"};
  if (encrypted.exit_code == 0) bad_keys.push_back(encrypted.out);
  if (ec.exit_code == 0) bad_keys.push_back(ec.out);
  for (const auto& key : bad_keys) EXPECT_THROW(fake.scanner(key).scan_instances(), std::exception) << key;
  for (std::string region : {"", "us-ashburn-1.evil.example", "US"})
    EXPECT_THROW(fake.scanner(test_key().pkcs8_pem, region).scan_instances(), std::exception) << region;
  EXPECT_EQ(fake.server.request_count(), 0u);
  EXPECT_TRUE(fake.scanner(test_key().pkcs1_pem).scan().empty());
}

}  // namespace
}  // namespace veydrin::oracle
