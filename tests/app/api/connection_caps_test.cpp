#include "app/api/connection_caps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace veydrin::api {
namespace {

// Places by name, with the names of the connections whose place was taken back.
struct Held {
  std::shared_ptr<ConnectionCaps> caps;
  std::map<std::string, std::unique_ptr<ConnectionCaps::Place>> places;
  std::vector<std::string> closed;

  bool admit(const std::string& name, const std::string& peer_ip) {
    auto place = caps->admit(peer_ip);
    if (!place) return false;
    place->on_taken_back([this, name] { closed.push_back(name); });
    places[name] = std::move(place);
    return true;
  }
};

TEST(ConnectionCaps, AConnectionWithoutTheTokenMakesRoomWhateverItIsDoing) {
  Held h{std::make_shared<ConnectionCaps>(2, 4)};
  ASSERT_TRUE(h.admit("a1", "10.0.0.1"));
  ASSERT_TRUE(h.admit("a2", "10.0.0.1"));
  // The address is full: its oldest connection goes.
  ASSERT_TRUE(h.admit("a3", "10.0.0.1"));
  EXPECT_EQ(h.closed, std::vector<std::string>{"a1"});
  ASSERT_TRUE(h.admit("b1", "10.0.0.2"));
  ASSERT_TRUE(h.admit("b2", "10.0.0.2"));
  EXPECT_EQ(h.caps->held(), 4u);
  // All are full. One that made a request without the token goes before an older one that has
  // made none yet (it may be a caller whose token is on its way), however busy it is.
  h.places["a2"]->passed_gate();
  h.places["a3"]->request_started();
  ASSERT_TRUE(h.admit("c1", "10.0.0.3"));
  EXPECT_EQ(h.closed, (std::vector<std::string>{"a1", "a3"}));
  // Then the oldest of those that made none.
  h.places["b2"]->request_started();
  h.places["b2"]->passed_gate();
  h.places["c1"]->passed_gate();
  ASSERT_TRUE(h.admit("d1", "10.0.0.4"));
  EXPECT_EQ(h.closed, (std::vector<std::string>{"a1", "a3", "b1"}));
  // Every place is held by a connection that passed the gate: the newcomer is refused, nobody
  // is closed.
  h.places["d1"]->passed_gate();
  EXPECT_FALSE(h.admit("e1", "10.0.0.5"));
  EXPECT_FALSE(h.admit("a4", "10.0.0.1"));
  EXPECT_EQ(h.closed.size(), 3u);
  // A place taken back and then let go frees nothing twice.
  h.places.erase("a1");
  h.places.erase("a3");
  h.places.erase("b1");
  EXPECT_EQ(h.caps->held(), 4u);
  h.places.erase("a2");
  EXPECT_EQ(h.caps->held(), 3u);
  ASSERT_TRUE(h.admit("a5", "10.0.0.1"));
  EXPECT_EQ(h.closed.size(), 3u);
}

// Connections whose places were taken back hold their descriptors until they are closed: while
// a quarter of all places' worth are closing, no more are taken.
TEST(ConnectionCaps, NoMoreAreTakenWhileManyAreStillClosing) {
  Held h{std::make_shared<ConnectionCaps>(100, 40)};
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(h.admit("c" + std::to_string(i), "10.0.0.1"));
  EXPECT_EQ(h.closed.size(), 10u);
  EXPECT_FALSE(h.caps->may_accept());
  h.places.erase("c0");  // closed and gone
  EXPECT_TRUE(h.caps->may_accept());
}

// A connection whose place goes before it gave its close is closed as soon as it gives it.
TEST(ConnectionCaps, APlaceTakenBackBeforeItsCloseIsKnownClosesAtOnce) {
  auto caps = std::make_shared<ConnectionCaps>(1, 8);
  auto first = caps->admit("10.0.0.1");
  auto second = caps->admit("10.0.0.1");
  ASSERT_TRUE(first && second);
  bool closed = false;
  first->on_taken_back([&] { closed = true; });
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace veydrin::api
