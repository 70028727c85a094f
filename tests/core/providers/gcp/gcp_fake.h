#pragma once
// Follows Google's discovery documents compute v1, storage v1 (objects, notifications), recommender v1 and container
// v1. The fake Google APIs on 127.0.0.1 that the Google Cloud tests share, with a token endpoint that checks the signed
// assertion on its own; bucket uploads in progress as the Cloud Storage XML API lists them
// (ListMultipartUploadsResult).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/value.h"
#include "core/providers/gcp/gcp_scanner.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::gcp {
namespace {

using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::FakeResponse;
using Findings = std::vector<WastedResource>;
using namespace std::chrono_literals;

inline const testing::RsaTestKey& test_key() {
  static const testing::RsaTestKey key = testing::RsaTestKey::create();
  return key;
}

inline std::vector<std::string> ids_of(const Findings& findings) {
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  return ids;
}

class GcpScannerTest : public ::testing::Test {
 protected:
  GcpScannerTest() {
    testing::serve_gcp_token(server, "/token", test_key().public_pem, "sa@p.iam.gserviceaccount.com", "tok");
    // What snapshots back: no image and no instance template unless a test gives some.
    get("/compute/v1/projects/proj-1/global/images", R"({"kind":"compute#imageList","items":[]})");
    get("/compute/v1/projects/proj-1/aggregated/instanceTemplates",
        R"({"kind":"compute#instanceTemplateAggregatedList","items":{"global":{"warning":{"code":"NO_RESULTS_ON_PAGE",)"
        R"("message":"There are no results for scope 'global' on this page."}}}})");
  }
  GcpScanner scanner(const std::string& pem = test_key().pkcs8_pem) {
    GcpSettings settings;
    settings.operation_polling = {.interval = 1ms, .longest_pause = 1ms, .max_reads = 4};
    for (auto* url : {&settings.compute_base_url, &settings.storage_base_url, &settings.recommender_base_url,
                      &settings.container_base_url})
      *url = server.base_url();
    settings.extra_ca_file = server.ca_file().string();
    settings.clock = [] { return std::int64_t{1'704'067'200}; };  // 2024-01-01T00:00:00Z
    return GcpScanner::from_json(testing::gcp_key_json(server, "/token", pem, "proj-1", "sa@p.iam.gserviceaccount.com"),
                                 settings);
  }
  void get(const std::string& path, std::string body, int status = 200) {
    server.on("GET", path, [body, status](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, R"({"error":{"code":401}})");
      return FakeResponse::text(status, body, "application/json");
    });
  }
  // A bucket's contents: objects.list answers its live objects, with versions=true its
  // noncurrent versions too, and with softDeleted=true only its soft-deleted objects (kept, and
  // billed, until their retention ends); the XML API's GET /{bucket}?uploads lists its multipart
  // uploads in progress (ListMultipartUploadsResult); notifications.list its Pub/Sub
  // notification configurations (`topics`).
  void bucket(const std::string& name, std::vector<std::string> live, std::vector<std::string> noncurrent = {},
              std::vector<std::string> uploads = {}, std::vector<std::string> soft_deleted = {},
              std::vector<std::string> topics = {}) {
    server.on("GET", "/storage/v1/b/" + name + "/notificationConfigs", [=](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, R"({"error":{"code":401}})");
      std::string items;
      for (std::size_t i = 0; i < topics.size(); ++i)
        items += std::string(i ? "," : "") + R"({"kind":"storage#notification","id":")" + std::to_string(i + 1) +
                 R"(","topic":"//pubsub.googleapis.com/projects/proj-1/topics/)" + topics[i] +
                 R"(","payload_format":"JSON_API_V1","etag":"1"})";
      return FakeResponse::text(
          200,
          R"({"kind":"storage#notifications")" + (items.empty() ? std::string() : R"(,"items":[)" + items + "]") + "}",
          "application/json");
    });
    server.on("GET", "/storage/v1/b/" + name + "/o", [=](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, R"({"error":{"code":401}})");
      std::vector<std::string> listed = live;
      if (r.query.find("versions=true") != std::string::npos)
        listed.insert(listed.end(), noncurrent.begin(), noncurrent.end());
      if (r.query.find("softDeleted=true") != std::string::npos) listed = soft_deleted;
      std::string items;
      for (const auto& object : listed)
        items += std::string(items.empty() ? "" : ",") + R"({"kind":"storage#object","name":")" + object +
                 R"(","bucket":")" + name + R"(","generation":"1700000000000000","size":"12"})";
      return FakeResponse::text(
          200, R"({"kind":"storage#objects")" + (items.empty() ? std::string() : R"(,"items":[)" + items + "]") + "}",
          "application/json");
    });
    server.on("GET", "/" + name, [=](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok")
        return FakeResponse::text(401,
                                  "<?xml version='1.0' encoding='UTF-8'?><Error><Code>AuthenticationRequired</Code>"
                                  "<Message>Authentication required.</Message></Error>",
                                  "application/xml");
      if (r.query.find("uploads") == std::string::npos)
        return FakeResponse::text(400, "<Error><Code>InvalidArgument</Code></Error>", "application/xml");
      std::string body =
          "<?xml version='1.0' encoding='UTF-8'?><ListMultipartUploadsResult "
          "xmlns='http://s3.amazonaws.com/doc/2006-03-01/'><Bucket>" +
          name +
          "</Bucket><KeyMarker></KeyMarker><UploadIdMarker></UploadIdMarker><MaxUploads>1</MaxUploads>"
          "<IsTruncated>false</IsTruncated>";
      for (const auto& key : uploads)
        body += "<Upload><Key>" + key +
                "</Key><UploadId>VXBsb2FkIElE</UploadId><StorageClass>STANDARD</StorageClass>"
                "<Initiated>2023-12-30T20:48:33.000Z</Initiated></Upload>";
      return FakeResponse::text(200, body + "</ListMultipartUploadsResult>", "application/xml");
    });
  }

  FakeHttpServer server{{.tls = true}};
};

}  // namespace
}  // namespace veydrin::gcp
