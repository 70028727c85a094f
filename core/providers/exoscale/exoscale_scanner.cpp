#include "core/providers/exoscale/exoscale_scanner.h"

#include <algorithm>
#include <stdexcept>

#include "core/json/number_format.h"
#include "core/net/crypto.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/full_scan.h"
#include "core/providers/rest_template/reply_probes.h"
#include "core/text/utf8.h"

namespace veydrin::exoscale {
namespace {

using rest_template::str_field;

std::string region(const json::Value& item) {
  std::string zone = str_field(item, {"zonename", "zoneid"});
  return zone.empty() ? "global" : zone;
}

// 1 GiB or more is a count of bytes (a 1 GiB byte count must not price as a billion GiB);
// less is GiB already; nothing usable gives `fallback`.
double size_gib(const json::Value& item, const rest_template::Names& names, double fallback) {
  double v = rest_template::parse_f64(item, names).value_or(0);
  if (v >= 1073741824.0) v /= 1073741824.0;
  return v > 0 ? v : fallback;
}

std::string label(const json::Value& item, const rest_template::Names& names, const std::string& id) {
  std::string name = str_field(item, names);
  return name.empty() ? id : name;
}

WastedResource finding(std::string id, const json::Value& item, const char* type, std::string details, double cost) {
  return {std::move(id), "Exoscale", region(item), type, std::move(details), cost, "DELETE"};
}

// "Exoscale API {command} error (code {code}): {text}", or without the code part.
std::string provider_error(std::string_view command, const json::Value& error) {
  static const json::Value none;
  const json::Value& object = error.is_object() ? error : none;
  std::string text = str_field(object, {"errortext", "error"});
  if (text.empty()) text = "unknown";
  std::string code = str_field(object, {"errorcode"});
  std::string out = "Exoscale API " + std::string(command) + " error";
  return code.empty() ? out + ": " + text : out + " (code " + code + "): " + text;
}

}  // namespace

std::string base_url_for(std::string_view endpoint) {
  return net::endpoint_base_url(endpoint, kApiBaseUrl, "/compute", "/compute");
}

std::string sign_query(std::string_view secret, const Params& params) {
  std::vector<std::pair<std::string, const std::string*>> sorted;
  for (const auto& [name, value] : params) sorted.emplace_back(text::to_lower_ascii(name), &value);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [name, value] : sorted) {
    if (!text.empty()) text += '&';
    text += name + "=" + net::percent_encode(*value);
  }
  return net::base64(net::hmac_sha1(secret, text::to_lower_ascii(text)));
}

std::vector<json::Value> command_items(const json::Value& reply, std::string_view result, std::string_view list) {
  const auto* items = rest_template::value_by_path(reply, std::string(result) + "." + std::string(list));
  if (!items || !items->is_array() || !reply.at(std::string(result)).is_object()) return {};
  return std::vector<json::Value>(items->begin(), items->end());
}

ExoscaleScanner::ExoscaleScanner(std::string_view api_key, std::string_view secret_key, std::string_view endpoint,
                                 const net::ApiOptions& options)
    : api_key_(text::trim(api_key)),
      secret_key_(text::trim(secret_key)),
      base_url_(options.base_url.empty() ? base_url_for(endpoint) : options.base_url),
      route_(options.route),
      limits_(options.limits),
      client_(net::ClientOptions{options.extra_ca_file}) {}

json::Value ExoscaleScanner::request_json(std::string_view command, const Params& params) const {
  if (api_key_.empty() || secret_key_.empty()) throw std::runtime_error("Exoscale API key and secret key are required");
  Params signed_params = {{"apikey", api_key_}, {"command", std::string(command)}, {"response", "json"}};
  for (const auto& [name, value] : params)
    if (auto trimmed = text::trim(value); !trimmed.empty()) signed_params.emplace_back(name, trimmed);
  std::string query;
  for (const auto& [name, value] : signed_params) query += name + "=" + net::percent_encode(value) + "&";
  query += "signature=" + net::percent_encode(sign_query(secret_key_, signed_params));

  net::Request request;
  request.url = base_url_ + "?" + query;
  request.route = route_;
  request.limits = limits_;
  json::Value reply = net::read_json({"Exoscale", net::RefusalText::body_start, "Invalid Exoscale JSON: "}, command,
                                     client_.send(request));
  if (auto it = reply.is_object() ? reply.find("errorresponse") : reply.end(); it != reply.end())
    throw std::runtime_error(provider_error(command, *it));
  return reply;
}

void ExoscaleScanner::check_auth() const {
  request_json("listVirtualMachines", {{"listall", "true"}, {"pagesize", "1"}, {"page", "1"}});
}

std::vector<WastedResource> ExoscaleScanner::scan_instances() const {
  std::vector<WastedResource> out;
  auto reply = request_json("listVirtualMachines", {{"listall", "true"}});
  for (const auto& vm : command_items(reply, "listvirtualmachinesresponse", "virtualmachine")) {
    auto state = text::to_lower_ascii(str_field(vm, {"state", "status"}));
    std::string id = str_field(vm, {"id"});
    if ((state != "stopped" && state != "stopping") || id.empty()) continue;
    std::string offering = str_field(vm, {"serviceofferingname"});
    std::string details = "Stopped Exoscale instance: " + label(vm, {"displayname", "name"}, id) + " (" +
                          (offering.empty() ? "unknown" : offering) + ")";
    out.push_back(finding(std::move(id), vm, "Instance", std::move(details), 10.0));
  }
  return out;
}

std::vector<WastedResource> ExoscaleScanner::scan_volumes() const {
  std::vector<WastedResource> out;
  auto reply = request_json("listVolumes", {{"listall", "true"}});
  for (const auto& volume : command_items(reply, "listvolumesresponse", "volume")) {
    std::string id = str_field(volume, {"id"});
    if (!str_field(volume, {"virtualmachineid", "vmid"}).empty() || id.empty()) continue;
    double size = size_gib(volume, {"size", "physicalsize"}, 10.0);
    std::string details =
        "Unattached Exoscale volume: " + label(volume, {"name"}, id) + " (" + json::format_fixed(size, 0) + " GB)";
    out.push_back(finding(std::move(id), volume, "Volume", std::move(details), size * 0.08));
  }
  return out;
}

std::vector<WastedResource> ExoscaleScanner::scan_public_ips() const {
  std::vector<WastedResource> out;
  auto reply = request_json("listPublicIpAddresses", {{"listall", "true"}});
  for (const auto& ip : command_items(reply, "listpublicipaddressesresponse", "publicipaddress")) {
    if (!str_field(ip, {"virtualmachineid"}).empty() || !str_field(ip, {"associatednetworkid"}).empty() ||
        rest_template::parse_bool(ip, "isstaticnat") == true || rest_template::parse_bool(ip, "issourcenat") == true)
      continue;
    std::string id = str_field(ip, {"ipaddress", "id"});
    if (id.empty()) continue;
    out.push_back(finding(std::move(id), ip, "Public IP", "Unassigned Exoscale public IP", 2.0));
  }
  return out;
}

std::vector<WastedResource> ExoscaleScanner::scan_snapshots() const {
  std::vector<WastedResource> out;
  auto reply = request_json("listSnapshots", {{"listall", "true"}});
  for (const auto& snapshot : command_items(reply, "listsnapshotsresponse", "snapshot")) {
    std::string id = str_field(snapshot, {"id"});
    if (id.empty()) continue;
    auto created = rest_template::parse_time(str_field(snapshot, {"created"}));
    if (!created || !(*created < net::PreciseInstant{now_seconds() - 2'592'000, 0})) continue;
    double size = size_gib(snapshot, {"physicalsize", "size"}, 20.0);
    std::string details =
        "Old Exoscale snapshot: " + label(snapshot, {"name"}, id) + " (" + json::format_fixed(size, 0) + " GB)";
    out.push_back(finding(std::move(id), snapshot, "Snapshot", std::move(details), size * 0.02));
  }
  return out;
}

std::vector<WastedResource> ExoscaleScanner::scan() const {
  return run_all_checks(*this, {&ExoscaleScanner::scan_instances, &ExoscaleScanner::scan_volumes,
                                &ExoscaleScanner::scan_public_ips, &ExoscaleScanner::scan_snapshots});
}

}  // namespace veydrin::exoscale
