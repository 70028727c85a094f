#pragma once
// The connections the local API holds at once, per peer address and in all, so that neither one
// peer nor a few can take the descriptors that the store, the scans and every other caller need.
// A connection holds its place while it lives. When a cap is full, a connection that has not
// passed the access gate (of the same address, for the per-address cap) is closed to make room
// for the new one, whatever it is doing: one that is reading a request, or writing answers its
// peer never reads, is as much a holder as an idle one. Of those, one that has already made a
// request without the token goes first, oldest first: it has had its turn, while the newest
// connection may be a caller whose token is still on its way. A connection that passed the gate
// keeps its place; when no place can be made, the new connection is refused.
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veydrin::api {

class ConnectionCaps : public std::enable_shared_from_this<ConnectionCaps> {
  // What a connection reports on every request is kept in atomics, so that serving takes no
  // lock shared by all connections; admission reads them under the lock.
  struct Entry {
    std::string peer_ip;
    std::atomic<bool> made_request = false;
    std::atomic<bool> passed_gate = false;
    bool taken_back = false;      // its place went to a newer connection, which is closing it
    std::function<void()> close;  // ends the connection; empty until the connection gives it
  };
  using Entries = std::list<Entry>;

 public:
  ConnectionCaps(std::size_t max_per_address, std::size_t max_total);

  // One connection's place: the connection tells it what the caps weigh, and how to close the
  // connection should its place be taken back.
  class Place {
   public:
    Place(std::shared_ptr<ConnectionCaps> caps, Entries::iterator entry);
    ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // Ends the connection when its place goes to a newer one (at once if it already has). Runs
    // without the caps' lock held and must not block.
    void on_taken_back(std::function<void()> close);
    // The connection has taken a request off the wire (whether or not it carried the token).
    void request_started();
    // A request carried the access token: the connection keeps its place from now on.
    void passed_gate();

   private:
    std::shared_ptr<ConnectionCaps> caps_;
    Entries::iterator entry_;
  };

  // A place for a connection from `peer_ip`, or null when none can be made.
  std::unique_ptr<Place> admit(const std::string& peer_ip);

  // Whether the listener may take another connection now. A connection whose place was taken
  // back keeps its descriptor until its own event loop has closed it; a flood that outruns the
  // loops would pile such connections up past every cap and take the descriptors the store and
  // the scans need. While a quarter of all places' worth are still closing, new connections wait
  // in the system's queue instead.
  bool may_accept() const;

  // Connections holding a place (tests).
  std::size_t held() const;

 private:
  // The entry to close for a new one: of those that have not passed the gate (of `peer_ip`
  // when one is given, other than `spared`), the oldest that made a request, else the oldest;
  // end() when there is none.
  Entries::iterator evictable(const std::string* peer_ip, Entries::iterator spared);
  // Takes the entry's place back; answers its close, to be called once the lock is let go.
  std::function<void()> take_back(Entries::iterator entry);
  void release(Entries::iterator entry);

  const std::size_t max_per_address_;
  const std::size_t max_total_;
  mutable std::mutex mutex_;
  Entries holding_;  // oldest first
  Entries closing_;  // taken back, not yet destroyed
  std::unordered_map<std::string, std::size_t> per_address_;
};

}  // namespace veydrin::api
