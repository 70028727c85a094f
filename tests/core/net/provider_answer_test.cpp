#include "core/net/provider_answer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/record_macro.h"
#include "core/net/error.h"

namespace veydrin::net::answer_test {
struct Volume {
  std::string id;
  std::optional<double> size_gb;
};

VEYDRIN_JSON_RECORD(Volume, required("id", &T::id), optional("size_gb", &T::size_gb))

}  // namespace veydrin::net::answer_test

namespace veydrin::net {
namespace {

using answer_test::Volume;

// The text of the error `read` throws; "" (and a test failure) when it throws none.
template <class Read>
std::string failure_of(Read&& read) {
  try {
    read();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "the answer was read";
  return "";
}

TEST(ProviderAnswer, A2xxAnswerDecodesIntoItsRecordOrIntoJson) {
  const Response answer{200, {}, R"({"id":"vol-1","size_gb":40,"extra":true})"};
  Volume volume = read_answer<Volume>({"Vultr"}, "/v2/blocks", answer);
  EXPECT_EQ(volume.id, "vol-1");
  EXPECT_EQ(volume.size_gb, 40.0);
  EXPECT_EQ(read_json({"Vultr"}, "/v2/blocks", answer)["extra"], true);
  check_status({"Vultr"}, "/v2/blocks", Response{204, {}, ""});
}

TEST(ProviderAnswer, ARefusalReadsAsTheProviderWritesIt) {
  const std::string google_shape = R"({"error":{"code":403,"message":"denied","status":"PERMISSION_DENIED"}})";
  struct Case {
    AnswerRules rules;
    std::string path;
    Response response;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {{"Hetzner"}, "servers", {401, {}, "denied"}, "Hetzner API servers failed (401): denied"},
           {{"Scaleway"}, "", {500, {}, std::string(400, 'x')}, "Scaleway API failed (500): " + std::string(300, 'x')},
           // A body in a known error shape still reads as its start where the provider's texts do.
           {{"Hetzner"}, "servers", {403, {}, google_shape}, "Hetzner API servers failed (403): " + google_shape},
           {{"GCP", RefusalText::error_shape},
            "/compute/v1/projects/p/zones",
            {403, {}, google_shape},
            "service error: GCP API /compute/v1/projects/p/zones failed (403): PERMISSION_DENIED: denied"},
           {{"Azure", RefusalText::error_shape},
            "/subscriptions/s",
            {502, {}, "<html>bad gateway</html>"},
            "service error: Azure API /subscriptions/s failed (502): <html>bad gateway</html>"},
           // A redirect is no answer: it is refused like an error status.
           {{"IONOS"}, "/datacenters", {302, {}, ""}, "IONOS API /datacenters failed (302): "},
       }) {
    EXPECT_EQ(failure_of([&] { read_json(c.rules, c.path, c.response); }), c.text) << c.text;
    EXPECT_EQ(failure_of([&] { read_answer<Volume>(c.rules, c.path, c.response); }), c.text) << c.text;
  }
  try {
    check_status({"GCP", RefusalText::error_shape}, "/zones", Response{403, {}, google_shape});
    ADD_FAILURE() << "a refusal passed";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::service);
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.code(), "PERMISSION_DENIED");
  }
}

TEST(ProviderAnswer, ABodyThatDoesNotDecodeFailsWithTheProvidersWordsOrTheDecodersOwn) {
  const Response not_json{200, {}, "<html>"};
  const Response wrong_record{200, {}, R"({"size_gb":40})"};
  const AnswerRules named{"Hetzner", RefusalText::body_start, "Invalid Hetzner API JSON: "};
  EXPECT_TRUE(failure_of([&] { read_json(named, "servers", not_json); }).starts_with("Invalid Hetzner API JSON: "));
  EXPECT_EQ(failure_of([&] { read_answer<Volume>(named, "servers", wrong_record); }),
            "Invalid Hetzner API JSON: missing field `id` at line 1 column 14");
  // Without its own words the decoder's error passes unchanged, as its own type.
  EXPECT_THROW(read_answer<Volume>({"Vultr"}, "/v2/blocks", wrong_record), json::Error);
  EXPECT_THROW(read_json({"Vultr"}, "/v2/blocks", not_json), json::Error);
}

}  // namespace
}  // namespace veydrin::net
