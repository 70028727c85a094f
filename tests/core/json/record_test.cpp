#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

#include "core/json/codec.h"
#include "core/json/record_macro.h"

// Records declared in their own namespaces, as the codec's users declare them: one by hand under
// a name of its own, one by the one-line form, and a template whose key comes from its argument.
namespace veydrin::record_test {
namespace {

struct Disk {
  std::string id;
  std::optional<double> size_gb;
};

constexpr auto json_record(json::Type<Disk>) {
  return json::record("StoredDisk",
                      std::tuple{json::required("id", &Disk::id), json::optional("size_gb", &Disk::size_gb)});
}

struct Tag {
  std::string key;
};
VEYDRIN_JSON_RECORD(Tag, required("key", &T::key))

struct Listed {
  static constexpr std::string_view list_key = "tags";
};

template <class Item>
struct Page {
  std::vector<Tag> items;
};

template <class Item>
constexpr auto json_record(json::Type<Page<Item>>) {
  return json::record("Page", std::tuple{json::required(Item::list_key, &Page<Item>::items)});
}

// A type built on a record is not one itself: it has no fields of its own to read or write.
struct LabelledDisk : Disk {
  std::string label;
};

}  // namespace
}  // namespace veydrin::record_test

namespace veydrin::json {
namespace {

using record_test::Disk;

static_assert(Described<Disk> && Described<record_test::Tag> && Described<record_test::Page<record_test::Listed>>);
static_assert(!Described<record_test::LabelledDisk>);

std::string read_error(std::string_view text) {
  try {
    from_text<Disk>(text);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(RecordInItsNamespace, ReadsAndWritesUnderItsDeclaredName) {
  const Disk disk = from_text<Disk>(R"({"size_gb":2,"id":"d-1"})");
  EXPECT_EQ(disk.id, "d-1");
  EXPECT_EQ(disk.size_gb, 2.0);
  EXPECT_EQ(to_json(disk), R"({"id":"d-1","size_gb":2.0})");
  EXPECT_EQ(read_error("[]"), "invalid length 0, expected struct StoredDisk with 2 elements at line 1 column 2");
  EXPECT_EQ(read_error("7"), "invalid type: integer `7`, expected struct StoredDisk at line 1 column 1");

  EXPECT_EQ(to_json(from_text<record_test::Tag>(R"({"key":"env"})")), R"({"key":"env"})");
  EXPECT_EQ(from_text<record_test::Page<record_test::Listed>>(R"({"tags":[{"key":"a"}]})").items.at(0).key, "a");
}

}  // namespace
}  // namespace veydrin::json
