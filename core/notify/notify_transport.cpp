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

std::string report_route_name(std::string_view route) {
  const auto url = net::parse_url(route);
  return url ? url->origin() : "an entry that is no http or https address";
}

ReportRoutes read_report_routes(std::string_view listed) {
  ReportRoutes routes;
  std::size_t start = 0;
  while (start <= listed.size()) {
    std::size_t end = listed.find_first_of(", \t\n", start);
    if (end == std::string_view::npos) end = listed.size();
    const std::string route(listed.substr(start, end - start));
    start = end + 1;
    if (route.empty()) continue;
    // The report carries the user's findings and addresses: only over verified TLS. Anything
    // else is named, never used.
    const auto url = net::parse_url(route);
    if (url && url->scheme == "https")
      routes.usable.push_back(route);
    else
      routes.refused.push_back(report_route_name(route));
  }
  return routes;
}

ReportRoutes report_routes_in_force() {
  NotifyTransport transport = notify_transport();
  if (!transport.report_routes.empty()) return {transport.report_routes, {}};
  return read_report_routes(env::process_environment().get("VDN_REPORT_API_ROUTES").value_or(""));
}

std::vector<std::string> configured_report_routes() { return report_routes_in_force().usable; }

ScopedNotifyTransport::ScopedNotifyTransport(NotifyTransport transport) {
  std::lock_guard lock(transport_mutex());
  previous_ = std::exchange(current(), std::move(transport));
}

ScopedNotifyTransport::~ScopedNotifyTransport() {
  std::lock_guard lock(transport_mutex());
  current() = std::move(previous_);
}

}  // namespace veydrin::notify
