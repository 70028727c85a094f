#pragma once
// Follows azure-rest-api-specs: Compute 2023-03-01 (disks 2023-04-02, galleries 2023-07-03), Network 2023-04-01, Web,
// Sql, Storage, Authorization 2016-09-01 locks. The fake Resource Manager, Azure Monitor and identity platform on
// 127.0.0.1 that the Azure tests share, at Web 2022-03-01, Sql 2021-11-01, Storage 2023-01-01 and Monitor metrics
// 2018-01-01 (with Monitor's supported-metrics reference for what each metric publishes).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/json/number_format.h"
#include "core/json/value.h"
#include "core/net/url.h"
#include "core/providers/azure/azure_scanner.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::azure {
namespace {

using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::FakeResponse;
using Findings = std::vector<WastedResource>;
using namespace std::chrono_literals;

constexpr const char* kSub = "/subscriptions/sub-1";
constexpr const char* kSecret = "p&ss=word+1";

// A metric as Monitor publishes it: the one aggregation it publishes (storage capacity: Average
// only; transactions: Total) and its hourly values. Without values, Monitor has measured nothing in
// the window yet, or (transactions) nothing happened.
struct Published {
  std::string aggregation = "Maximum";
  std::vector<double> values;
};

inline std::vector<std::string> ids_of(const Findings& findings) {
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  return ids;
}

inline std::vector<std::string> requests_of(const std::vector<Unjudged>& unjudged) {
  std::vector<std::string> requests;
  for (const auto& u : unjudged) requests.push_back(u.request);
  return requests;
}

class AzureScannerTest : public ::testing::Test {
 protected:
  AzureScannerTest() {
    testing::serve_azure_token(server, "tenant-1", "client-1", kSecret, "tok");
    locks({});
    collection("/providers/Microsoft.Compute/images", {});
    collection("/providers/Microsoft.Compute/galleries", {});
  }

  AzureScanner scanner(std::optional<ScanPolicy> policy = std::nullopt, std::string secret = kSecret) {
    AzureSettings settings;
    settings.management_base_url = server.base_url();
    settings.login_base_url = server.base_url();
    settings.extra_ca_file = server.ca_file().string();
    settings.clock = [] { return std::int64_t{1'704'067'200}; };  // 2024-01-01T00:00:00Z
    settings.operation_polling = {.interval = 1ms, .longest_pause = 1ms, .max_reads = 4};
    return AzureScanner({"sub-1", "tenant-1", "client-1", std::move(secret)}, policy, settings);
  }
  // A GET answered only with the bearer token.
  void list(const std::string& path, std::string body, int status = 200) {
    server.on("GET", path, [body, status](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, "no token");
      return FakeResponse::text(status, body, "application/json");
    });
  }
  // A collection of the subscription: the members of `value`, one page.
  void collection(const std::string& provider_path, const std::vector<std::string>& items) {
    std::string body = R"({"value":[)";
    for (std::size_t i = 0; i < items.size(); ++i) body += (i ? "," : "") + items[i];
    list(std::string(kSub) + provider_path, body + "]}");
  }
  // The subscription's management locks (ManagementLocks_ListAtSubscriptionLevel): none unless a
  // test gives some.
  void locks(const std::vector<std::string>& items) { collection("/providers/Microsoft.Authorization/locks", items); }
  // One gallery of the subscription (Galleries_List) holding one image definition
  // (GalleryImages_ListByGallery) with the given versions (GalleryImageVersions_ListByGalleryImage).
  void gallery_versions(const std::vector<std::string>& versions) {
    const std::string gallery = std::string(kSub) + "/resourceGroups/rg/providers/Microsoft.Compute/galleries/g1";
    collection("/providers/Microsoft.Compute/galleries",
               {R"({"id":")" + gallery + R"(","name":"g1","type":"Microsoft.Compute/galleries","location":"eastus"})"});
    list(gallery + "/images", R"({"value":[{"id":")" + gallery +
                                  R"(/images/base","name":"base","type":"Microsoft.Compute/galleries/images",)"
                                  R"("location":"eastus"}]})");
    std::string body = R"({"value":[)";
    for (std::size_t i = 0; i < versions.size(); ++i) body += (i ? "," : "") + versions[i];
    list(gallery + "/images/base/versions", body + "]}");
  }
  // Compute's machines as VirtualMachines_ListAll answers them: the plain list carries no
  // instance view, and $expand=instanceView is refused there without a $filter (which can only
  // name a scale set); statusOnly=true answers each machine's id, name, location and run-time
  // state. VirtualMachines_Get of one machine expands its instance view when asked. `items` are
  // whole machines, their run-time state in properties.instanceView.
  void virtual_machines(const std::vector<std::string>& items) {
    std::vector<json::Value> full;
    for (const auto& item : items) full.push_back(json::parse(item));
    auto plain = [](json::Value vm) {
      if (auto p = vm.find("properties"); p != vm.end() && p->is_object()) p->erase("instanceView");
      return vm;
    };
    auto page = [](const std::vector<json::Value>& vms) {
      json::Value body = json::Value::object();
      body["value"] = json::Value::array();
      for (const auto& vm : vms) body["value"].push_back(vm);
      return json::dump(body);
    };
    server.on("GET", std::string(kSub) + "/providers/Microsoft.Compute/virtualMachines", [=](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, "no token");
      std::map<std::string, std::string> params;
      for (const auto& [k, v] : net::decode_query(r.query)) params[k] = v;
      if (params.contains("$expand") && !params.contains("$filter"))
        return FakeResponse::text(
            400,
            R"({"error":{"code":"InvalidParameter","message":"The value of parameter '$expand' is only allowed with a valid '$filter'.","target":"$expand"}})",
            "application/json");
      std::vector<json::Value> answer;
      for (const auto& vm : full) {
        if (params["statusOnly"] != "true") {
          answer.push_back(plain(vm));
          continue;
        }
        json::Value state = json::Value::object();
        for (const char* key : {"id", "name", "type", "location"})
          if (vm.contains(key)) state[key] = vm[key];
        state["properties"] = json::Value::object();
        if (vm.contains("properties") && vm["properties"].contains("instanceView"))
          state["properties"]["instanceView"] = vm["properties"]["instanceView"];
        answer.push_back(state);
      }
      return FakeResponse::text(200, page(answer), "application/json");
    });
    for (const auto& vm : full)
      server.on("GET", vm["id"].get<std::string>(), [=](const FakeRequest& r) {
        if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, "no token");
        const bool expand = r.query.find("instanceView") != std::string::npos;
        return FakeResponse::text(200, json::dump(expand ? vm : plain(vm)), "application/json");
      });
  }
  // Azure Monitor metrics: the resource publishes only the metrics given, on an hourly grain (the
  // only one of storage capacity; PT1M when no interval is asked). A point carries the asked
  // aggregation only when the metric publishes it, else its timeStamp alone. Anything else is
  // refused with the metrics API's own error shape, {"code","message"}.
  void metric(const std::string& resource, const std::string& name, double max) {
    metrics(resource, {{name, {"Maximum", {max}}}});
  }
  void metrics(const std::string& resource, const std::map<std::string, double>& maxima) {
    std::map<std::string, Published> published;
    for (const auto& [name, max] : maxima) published[name] = {"Maximum", {max}};
    metrics(resource, published);
  }
  void metrics(const std::string& resource, const std::map<std::string, Published>& published) {
    server.on("GET", resource + "/providers/microsoft.insights/metrics", [=](const FakeRequest& r) {
      std::map<std::string, std::string> params;
      for (const auto& [k, v] : net::decode_query(r.query)) params[k] = v;
      auto refuse = [](const std::string& why) {
        return FakeResponse::text(400, R"({"code":"BadRequest","message":")" + why + R"("})", "application/json");
      };
      const std::string name = params["metricnames"];
      auto found = published.find(name);
      if (found == published.end()) return refuse("Failed to find metric configuration for provider: metric: " + name);
      if (params["timespan"] != "2023-12-25T00:00:00Z/2024-01-01T00:00:00Z")
        return refuse("Detected invalid timespan: " + params["timespan"]);
      if (name == "UsedCapacity" && params["interval"] != "PT1H") return refuse("Invalid time grain; supported: PT1H");
      const bool carried = params["aggregation"] == found->second.aggregation;
      const std::string& published_as = found->second.aggregation;
      std::string key = published_as == "Average" ? "average" : published_as == "Total" ? "total" : "maximum";
      std::string points;
      int hour = 0;
      for (double value : found->second.values) {
        points += R"({"timeStamp":"2023-12-31T)" + std::string(hour < 10 ? "0" : "") + std::to_string(hour) +
                  R"(:00:00Z")" + (carried ? R"(,")" + key + R"(":)" + json::format_number(value) : "") + "},";
        ++hour;
      }
      points += R"({"timeStamp":"2023-12-31T23:00:00Z"})";
      return FakeResponse::text(
          200,
          R"({"cost":0,"timespan":"2023-12-25T00:00:00Z/2024-01-01T00:00:00Z","interval":"PT1H","value":[
            {"id":"m","type":"Microsoft.Insights/metrics","name":{"value":")" +
              name + R"("},"unit":")" +
              (name == "UsedCapacity" || name.starts_with("Network")       ? "Bytes"
               : name == "Transactions" || name == "connection_successful" ? "Count"
                                                                           : "Percent") +
              R"(","timeseries":[{"metadatavalues":[],"data":[)" + points + "]}]}]}",
          "application/json");
    });
  }

  // A machine measured over the look-back: its CPU maximum and hourly network totals (bytes).
  void vm_load(const std::string& id, double cpu, double network_in = 1024.0, double network_out = 1024.0) {
    metrics(id, {{"Percentage CPU", Published{"Maximum", {cpu}}},
                 {"Network In Total", Published{"Total", {network_in}}},
                 {"Network Out Total", Published{"Total", {network_out}}}});
  }
  // A database measured over the look-back (DTU load and successful connections), and its
  // replication links.
  void database_load(const std::string& id, double dtu, std::vector<double> connections = {},
                     const std::string& links = "") {
    metrics(id, {{"dtu_consumption_percent", Published{"Maximum", {dtu}}},
                 {"connection_successful", Published{"Total", std::move(connections)}}});
    list(id + "/replicationLinks", R"({"value":[)" + links + "]}");
  }

  FakeHttpServer server{{.tls = true}};
};

}  // namespace
}  // namespace veydrin::azure
