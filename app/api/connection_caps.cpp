#include "app/api/connection_caps.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace veydrin::api {

ConnectionCaps::ConnectionCaps(std::size_t max_per_address, std::size_t max_total)
    : max_per_address_(max_per_address), max_total_(max_total) {}

std::unique_ptr<ConnectionCaps::Place> ConnectionCaps::admit(const std::string& peer_ip) {
  std::vector<std::function<void()>> closes;
  std::unique_ptr<Place> place;
  {
    std::lock_guard lock(mutex_);
    // Room within the address, then within all; nothing is taken back unless both are found.
    auto for_address = holding_.end();
    if (const auto held = per_address_.find(peer_ip); held != per_address_.end() && held->second >= max_per_address_) {
      for_address = evictable(&peer_ip, holding_.end());
      if (for_address == holding_.end()) return nullptr;
    }
    auto for_all = holding_.end();
    if (holding_.size() - (for_address != holding_.end() ? 1 : 0) >= max_total_) {
      for_all = evictable(nullptr, for_address);
      if (for_all == holding_.end()) return nullptr;
    }
    for (auto entry : {for_address, for_all})
      if (entry != holding_.end()) closes.push_back(take_back(entry));
    holding_.emplace_back().peer_ip = peer_ip;
    ++per_address_[peer_ip];
    place = std::make_unique<Place>(shared_from_this(), std::prev(holding_.end()));
  }
  for (auto& close : closes)
    if (close) close();
  return place;
}

bool ConnectionCaps::may_accept() const {
  std::lock_guard lock(mutex_);
  return closing_.size() < std::max<std::size_t>(8, max_total_ / 4);
}

std::size_t ConnectionCaps::held() const {
  std::lock_guard lock(mutex_);
  return holding_.size();
}

ConnectionCaps::Entries::iterator ConnectionCaps::evictable(const std::string* peer_ip, Entries::iterator spared) {
  auto oldest = holding_.end();
  for (auto it = holding_.begin(); it != holding_.end(); ++it) {
    if (it == spared || it->passed_gate.load(std::memory_order_relaxed) || (peer_ip && it->peer_ip != *peer_ip))
      continue;
    if (it->made_request.load(std::memory_order_relaxed)) return it;
    if (oldest == holding_.end()) oldest = it;
  }
  return oldest;
}

std::function<void()> ConnectionCaps::take_back(Entries::iterator entry) {
  entry->taken_back = true;
  if (--per_address_[entry->peer_ip] == 0) per_address_.erase(entry->peer_ip);
  closing_.splice(closing_.end(), holding_, entry);  // the iterator stays valid
  return std::exchange(entry->close, nullptr);
}

void ConnectionCaps::release(Entries::iterator entry) {
  std::lock_guard lock(mutex_);
  if (entry->taken_back) {
    closing_.erase(entry);
    return;
  }
  if (--per_address_[entry->peer_ip] == 0) per_address_.erase(entry->peer_ip);
  holding_.erase(entry);
}

ConnectionCaps::Place::Place(std::shared_ptr<ConnectionCaps> caps, Entries::iterator entry)
    : caps_(std::move(caps)), entry_(entry) {}

ConnectionCaps::Place::~Place() { caps_->release(entry_); }

void ConnectionCaps::Place::on_taken_back(std::function<void()> close) {
  {
    std::lock_guard lock(caps_->mutex_);
    if (!entry_->taken_back) {
      entry_->close = std::move(close);
      return;
    }
  }
  close();
}

// A connection's own loop calls these: each flag is set by one writer and only ever set.
void ConnectionCaps::Place::request_started() {
  if (!entry_->made_request.load(std::memory_order_relaxed))
    entry_->made_request.store(true, std::memory_order_relaxed);
}

void ConnectionCaps::Place::passed_gate() {
  if (!entry_->passed_gate.load(std::memory_order_relaxed)) entry_->passed_gate.store(true, std::memory_order_relaxed);
}

}  // namespace veydrin::api
