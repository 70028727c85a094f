#include "core/notify/notify_transport.h"

#include <mutex>

#include "core/env/environment.h"
#include "core/net/url.h"

namespace veydrin::notify {
namespace {

std::mutex& transport_mutex() {
  static std::mutex mutex;
  return mutex;
}

NotifyTransport& current() {
  static NotifyTransport transport;
  return transport;
}

}  // namespace

NotifyTransport notify_transport() {
  std::lock_guard lock(transport_mutex());
  return current();
}

std::vector<std::string> configured_report_routes() {
  NotifyTransport transport = notify_transport();
  if (!transport.report_routes.empty()) return transport.report_routes;
  std::vector<std::string> routes;
  const std::string listed = env::process_environment().get("VDN_REPORT_API_ROUTES").value_or("");
  std::size_t start = 0;
  while (start <= listed.size()) {
    std::size_t end = listed.find_first_of(", \t\n", start);
    if (end == std::string::npos) end = listed.size();
    const std::string route = listed.substr(start, end - start);
    // The report carries the user's findings and addresses: only over verified TLS.
    if (auto url = net::parse_url(route); url && url->scheme == "https") routes.push_back(route);
    start = end + 1;
  }
  return routes;
}

ScopedNotifyTransport::ScopedNotifyTransport(NotifyTransport transport) {
  std::lock_guard lock(transport_mutex());
  previous_ = std::exchange(current(), std::move(transport));
}

ScopedNotifyTransport::~ScopedNotifyTransport() {
  std::lock_guard lock(transport_mutex());
  current() = std::move(previous_);
}

}  // namespace veydrin::notify
