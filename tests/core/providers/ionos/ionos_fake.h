#pragma once
// The fake follows the IONOS Cloud API v6 as the IONOS SDK models (sdk-go v6.3.11) describe it:
// resources as {id, type, href, metadata{etag, createdDate, createdBy, lastModifiedDate, state},
// properties}, collections with items, offset, limit and _links.next, refusals as
// {httpStatus, messages[{errorCode, message}]}. A block's `properties.ipConsumers` is optional and
// read-only in the IpBlockProperties model; the SDK writes `[]` for an empty list and leaves the
// member out only when it holds no list at all, and the model does not say which an unused block
// is sent: the fake sends `[]`, and a block that leaves it out is unjudged.
#include <string>
#include <vector>

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::ionos::fake {

inline const std::string kBase = "https://api.ionos.com/cloudapi/v6";

inline std::string refusal(int status, const char* code, const char* message) {
  return R"({"httpStatus":)" + std::to_string(status) + R"(,"messages":[{"errorCode":")" + code + R"(","message":")" +
         message + R"("}]})";
}

// One resource as the API answers it with depth=1.
inline std::string resource(const std::string& type, const std::string& id, const std::string& properties,
                            const std::string& state = "AVAILABLE",
                            const std::string& created = "2024-01-01T00:00:00Z") {
  return R"({"id":")" + id + R"(","type":")" + type + R"(","href":")" + kBase + "/" + type + "s/" + id +
         R"(","metadata":{"etag":"45480eb3fbfc31f1d916c1eaa4abdcc3","createdDate":")" + created +
         R"(","createdBy":"user@example.com","lastModifiedDate":")" + created + R"(","state":")" + state +
         R"("},"properties":{)" + properties + "}}";
}

// A datacenter; the API sends its secAuthProtection, false unless set.
inline std::string datacenter(const std::string& id, bool guarded = false) {
  return resource("datacenter", id,
                  R"("name":")" + id + R"(","location":"de/fra","version":3,"features":[],"secAuthProtection":)" +
                      (guarded ? "true" : "false"));
}

// Answers `path` (query ignored) to the bearer token "tok" with a collection of `items`.
inline void serve_items(testing::FakeHttpServer& server, const std::string& path,
                        const std::vector<std::string>& items) {
  std::string body = R"({"id":"collection","type":"collection","href":")" + kBase + path + R"(","items":[)";
  for (std::size_t i = 0; i < items.size(); ++i) body += (i ? "," : "") + items[i];
  body += "]}";
  server.on("GET", path, [body](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok" || r.header("Accept") != "application/json")
      return testing::json_answer(refusal(401, "315", "Unauthorized"), 401);
    return testing::json_answer(body);
  });
}

}  // namespace veydrin::ionos::fake
