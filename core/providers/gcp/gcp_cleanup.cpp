// The Compute Engine deletes of the cleanup: a disk or an address read again in its own zone or
// region, judged as its check judges it, and deleted only when that still gives DELETE.
#include <regex>
#include <stdexcept>

#include "core/json/value.h"
#include "core/net/error_answer.h"
#include "core/net/operation_poll.h"
#include "core/net/url.h"
#include "core/providers/gcp/gcp_cleanups.h"
#include "core/providers/gcp/gcp_judgements.h"

namespace veydrin::gcp {
namespace {

// Google's resource names (RFC 1035 labels) and zone or region names.
bool is_resource_name(std::string_view name) {
  static const std::regex pattern("[a-z]([-a-z0-9]{0,61}[a-z0-9])?");
  return std::regex_match(name.begin(), name.end(), pattern);
}
bool is_location_name(std::string_view name) {
  static const std::regex pattern("[a-z]+(-[a-z0-9]+)+");
  return name.size() <= 63 && std::regex_match(name.begin(), name.end(), pattern);
}

// A disk's scope and its Compute Engine location ("/zones/{z}" or "/regions/{r}") as a finding's
// region gives it: a zone, or "regions/{r}" for a regional disk.
struct Place {
  std::string scope;  // as the aggregated list names it: "zones/{z}", "regions/{r}" or "global"
  std::string path;   // "/zones/{z}", "/regions/{r}" or "/global"
};

Place disk_place(std::string_view region, std::string_view name) {
  const bool regional = region.starts_with("regions/");
  std::string_view location = regional ? region.substr(8) : region;
  if (!is_resource_name(name) || !is_location_name(location))
    throw std::runtime_error("GCP disk '" + std::string(name) + "' in '" + std::string(region) +
                             "' is not a Compute Engine disk name and location");
  std::string scope = std::string(regional ? "regions/" : "zones/") + std::string(location);
  return {scope, "/" + scope};
}

Place address_place(std::string_view region, std::string_view name) {
  std::string_view location = region.starts_with("regions/") ? region.substr(8) : region;
  const bool global = location == "global";
  if (!is_resource_name(name) || (!global && !is_location_name(location)))
    throw std::runtime_error("GCP address '" + std::string(name) + "' in '" + std::string(region) +
                             "' is not a Compute Engine address name and region");
  std::string scope = global ? std::string("global") : "regions/" + std::string(location);
  return {scope, "/" + scope};
}

std::string operation_failure(const std::string& what, const json::Value& error) {
  std::string text = "GCP " + what + " failed";
  const json::Value* errors = json::member(error, "errors");
  if (errors && errors->is_array() && !errors->empty())
    for (const char* key : {"code", "message"})
      if (const json::Value* part = json::member((*errors)[0], key); part && part->is_string())
        text += ": " + part->get<std::string>();
  return text;
}

// Whether an Operation is DONE; one that ended with `error`, or that is no Operation, throws.
bool operation_done(const std::string& body, const std::string& what) {
  json::Value operation;
  try {
    operation = json::parse(body);
  } catch (const std::exception&) {
  }
  if (!operation.is_object())
    throw std::runtime_error("GCP " + what + " answered no Operation: the delete is not known to be done");
  if (const json::Value* error = json::member(operation, "error"))
    throw std::runtime_error(operation_failure(what, *error));
  const json::Value* status = json::member(operation, "status");
  const std::string state = status && status->is_string() ? status->get<std::string>() : std::string();
  if (state == "DONE") return true;
  if (state == "PENDING" || state == "RUNNING") return false;
  throw std::runtime_error("GCP " + what +
                           " answered an Operation in no known state: the delete is not known to be done");
}

// A delete is done when its Operation is DONE without `error`. A PENDING or RUNNING one is read
// again at its address in the resource's scope ("/zones/{z}", "/regions/{r}" or "/global")
// within the scanner's polling bounds.
void finish_operation(const GcpScanner& scanner, const std::string& token, const net::Response& response,
                      const std::string& scope, const std::string& what) {
  if (!response.ok()) throw net::service_error("GCP", what, response.status, response.body);
  if (operation_done(response.body, what)) return;
  const json::Value operation = json::parse(response.body);
  const json::Value* name = json::member(operation, "name");
  if (!name || !name->is_string() || name->get_ref<const std::string&>().empty())
    throw std::runtime_error("GCP " + what + " answered an unfinished Operation without a name");
  const std::string url = scanner.compute_url(scope + "/operations/" + net::percent_encode(name->get<std::string>()));
  net::wait_for_operation(scanner.settings().operation_polling, "GCP " + what, std::nullopt,
                          [&] { return net::OperationState{operation_done(scanner.get(token, url), what)}; });
}

// The resource at its address, or nullopt when Compute Engine answers 404.
std::optional<json::Value> read_resource(const GcpScanner& scanner, const std::string& token, const std::string& url,
                                         const std::string& what) {
  const net::Response answer = scanner.send(token, "GET", url);
  if (answer.status == 404) return std::nullopt;
  if (!answer.ok()) throw net::service_error("GCP", what, answer.status, answer.body);
  return json::parse(answer.body);
}

}  // namespace

void GcpScanner::delete_disk(std::string_view region, std::string_view name) const {
  const Place place = disk_place(region, name);
  std::string token = get_token();
  finish_operation(*this, token, send(token, "DELETE", compute_url(place.path + "/disks/" + net::percent_encode(name))),
                   place.path, "disks.delete");
}

void GcpScanner::release_address(std::string_view region, std::string_view name) const {
  const Place place = address_place(region, name);
  std::string token = get_token();
  finish_operation(*this, token,
                   send(token, "DELETE", compute_url(place.path + "/addresses/" + net::percent_encode(name))),
                   place.path, "addresses.delete");
}

CleanupResult clean_persistent_disk(const GcpScanner& scanner, const WastedResource& finding) {
  const Place place = disk_place(finding.region, finding.id);
  const std::string token = scanner.get_token();
  const auto disk = read_resource(
      scanner, token, scanner.compute_url(place.path + "/disks/" + net::percent_encode(finding.id)), "disks.get");
  if (!disk) return no_longer_found();
  std::vector<Unjudged> unjudged;
  GcpJudge judge{scanner, unjudged};
  return clean_when_still_unused(judge_disk(judge, place.scope, *disk, DiskRule::plain), unjudged,
                                 [&] { scanner.delete_disk(finding.region, finding.id); });
}

CleanupResult clean_external_ip(const GcpScanner& scanner, const WastedResource& finding) {
  const Place place = address_place(finding.region, finding.id);
  const std::string token = scanner.get_token();
  const auto address =
      read_resource(scanner, token, scanner.compute_url(place.path + "/addresses/" + net::percent_encode(finding.id)),
                    "addresses.get");
  if (!address) return no_longer_found();
  std::vector<Unjudged> unjudged;
  GcpJudge judge{scanner, unjudged};
  return clean_when_still_unused(judge_address(judge, place.scope, *address, false), unjudged,
                                 [&] { scanner.release_address(finding.region, finding.id); });
}

}  // namespace veydrin::gcp
