// Deleting what an Azure finding names. Most findings carry a resource's name, not its id, and
// each kind of resource has its own api-version: the finding's kind picks its collection, the
// collection is listed under the scanner's subscription, and only a single match is judged again
// and deleted. Resource Manager may accept a change (201, 202) and finish it later: it is done
// only when the operation it names reports success.
#include <stdexcept>

#include "core/json/codec.h"
#include "core/json/value.h"
#include "core/net/error_answer.h"
#include "core/net/operation_poll.h"
#include "core/net/url.h"
#include "core/providers/azure/azure_cleanups.h"
#include "core/providers/azure/azure_judgements.h"
#include "core/providers/azure/azure_lists.h"
#include "core/text/utf8.h"

namespace veydrin::azure {
namespace {

constexpr std::string_view kComputeVersion = "2023-03-01";

std::string failure_text(std::string_view verb, std::string_view body) {
  return "Azure " + std::string(verb) + " Failed: " + std::string(body);
}

// The status a status body reports ("InProgress", "Succeeded", "Failed", "Canceled" or a
// resource provider's own), or nullopt for a body without one.
std::optional<std::string> reported_status(const std::string& body) {
  try {
    const json::Value answer = json::parse(body);
    if (auto status = answer.find("status"); answer.is_object() && status != answer.end() && status->is_string())
      return status->get<std::string>();
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// One read of the operation's status. The Azure-AsyncOperation address answers a status body;
// the Location address answers 202 while the operation runs and 200 or 204 once it succeeded.
net::OperationState read_status(std::string_view verb, const net::Response& answer, bool status_body_required) {
  if (answer.status == 202) return {false, net::retry_after_of(answer)};
  if (!answer.ok()) throw std::runtime_error(failure_text(verb, answer.body));
  const auto status = reported_status(answer.body);
  if (!status) {
    if (status_body_required)
      throw std::runtime_error(failure_text(verb, "the operation status answer holds no status"));
    return {true, std::nullopt};
  }
  if (*status == "Succeeded") return {true, std::nullopt};
  if (*status == "Failed" || *status == "Canceled") {
    const auto error = net::read_error_answer(answer.body);
    throw std::runtime_error(failure_text(verb, *status + (error ? ": " + error->code + ": " + error->message : "")));
  }
  return {false, net::retry_after_of(answer)};
}

// The one resource of a collection that a finding names (by name and region, or by id); nullopt
// when none is listed. Several throw: which one is meant is unknown.
template <class Item>
std::optional<Item> find_named(const std::vector<Item>& items, const WastedResource& finding, bool by_id) {
  std::optional<Item> match;
  std::size_t matches = 0;
  for (const auto& item : items)
    if (by_id ? text::equals_ignore_ascii_case(item.id, finding.id)
              : item.name == finding.id && item.location == finding.region) {
      ++matches;
      match = item;
    }
  if (matches > 1)
    throw std::runtime_error("Azure " + finding.resource_type + " '" + finding.id + "' in " + finding.region +
                             " names " + std::to_string(matches) + " resources; none was deleted");
  return match;
}

// The cleanup of one kind listed as a collection of the subscription: found, judged, deleted.
template <class Item, class Judge>
CleanupResult clean_listed(const AzureScanner& scanner, const WastedResource& finding, std::string_view path,
                           std::string_view api_version, bool by_id, Judge&& judge_one) {
  std::vector<Unjudged> unjudged;
  AzureJudge judge(scanner, unjudged);
  const auto resource = find_named(list_collection<Item>(scanner, judge.token, path, api_version), finding, by_id);
  if (!resource) return no_longer_found();
  return clean_when_still_unused(judge_one(judge, *resource), unjudged,
                                 [&] { scanner.delete_resource(resource->id, api_version); });
}

// Whether a member says "Delete"; when it does, it is set to "Detach".
bool detach(json::Value* object) {
  if (!object || !object->is_object()) return false;
  auto option = object->find("deleteOption");
  if (option == object->end() || !option->is_string() || option->get<std::string>() != "Delete") return false;
  *option = "Detach";
  return true;
}

json::Value* at(json::Value* value, std::initializer_list<std::string_view> path) {
  for (auto key : path) {
    if (!value || !value->is_object()) return nullptr;
    auto it = value->find(key);
    value = it == value->end() ? nullptr : &*it;
  }
  return value;
}

// Each element of an array member.
template <class Visit>
void each(json::Value* array, Visit&& visit) {
  if (array && array->is_array())
    for (auto& element : *array) visit(element);
}

// The update that keeps a machine's disks, interfaces and public IPs when it is deleted: its
// storage and network profiles as read, every deleteOption "Delete" in them made "Detach"
// (arrays are sent whole, as a PATCH replaces them); nullopt when none says "Delete".
std::optional<json::Value> detach_update(json::Value vm) {
  json::Value* storage = at(&vm, {"properties", "storageProfile"});
  json::Value* network = at(&vm, {"properties", "networkProfile"});
  bool storage_changed = detach(at(storage, {"osDisk"}));
  each(at(storage, {"dataDisks"}), [&](json::Value& disk) { storage_changed = detach(&disk) || storage_changed; });
  bool network_changed = false;
  each(at(network, {"networkInterfaces"}),
       [&](json::Value& nic) { network_changed = detach(at(&nic, {"properties"})) || network_changed; });
  each(at(network, {"networkInterfaceConfigurations"}), [&](json::Value& nic) {
    network_changed = detach(at(&nic, {"properties"})) || network_changed;
    each(at(&nic, {"properties", "ipConfigurations"}), [&](json::Value& config) {
      network_changed =
          detach(at(&config, {"properties", "publicIPAddressConfiguration", "properties"})) || network_changed;
    });
  });
  if (!storage_changed && !network_changed) return std::nullopt;
  json::Value properties = json::Value::object();
  if (storage_changed) {
    json::Value disks = json::Value::object();
    for (const char* key : {"osDisk", "dataDisks"})
      if (json::Value* part = at(storage, {key})) disks[key] = std::move(*part);
    properties["storageProfile"] = std::move(disks);
  }
  if (network_changed) properties["networkProfile"] = std::move(*network);
  json::Value update = json::Value::object();
  update["properties"] = std::move(properties);
  return update;
}

}  // namespace

void AzureScanner::change_resource(std::string_view verb, const std::string& method, std::string_view resource_id,
                                   std::string_view api_version, const std::string& body) const {
  std::string token = get_token();
  std::string url = settings_.management_base_url + checked_arm_id(std::string(resource_id)) +
                    "?api-version=" + std::string(api_version);
  net::Response response = send(token, method, url, body);
  const auto async_operation = response.header("Azure-AsyncOperation");
  // A delete is done on 200 or 204; an update on 200 or 201 unless it names an operation to follow.
  const bool done = method == "DELETE" ? response.status == 200 || response.status == 204
                                       : (response.status == 200 || response.status == 201) && !async_operation;
  if (done) return;
  if (response.status != 200 && response.status != 201 && response.status != 202)
    throw std::runtime_error(failure_text(verb, response.body));
  // Accepted: follow the operation it names, Azure-AsyncOperation first.
  const std::optional<std::string> monitor = async_operation ? async_operation : response.header("Location");
  if (!monitor) throw std::runtime_error(failure_text(verb, "accepted, but no operation was named to follow"));
  // The token goes only to Resource Manager, whatever address an answer names.
  const auto target = net::parse_url(*monitor);
  const auto management = net::parse_url(settings_.management_base_url);
  if (!target || !management || !text::equals_ignore_ascii_case(target->origin(), management->origin()))
    throw std::runtime_error(failure_text(verb, "the operation to follow is not on the Resource Manager host"));
  net::wait_for_operation(settings_.operation_polling,
                          "Azure " + text::to_lower_ascii(verb) + " of " + std::string(resource_id),
                          net::retry_after_of(response),
                          [&] { return read_status(verb, send(token, "GET", *monitor), async_operation.has_value()); });
}

void AzureScanner::delete_resource(std::string_view resource_id, std::string_view api_version) const {
  change_resource("Delete", "DELETE", resource_id, api_version);
}

CleanupResult clean_managed_disk(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzureDisk>(scanner, finding, "/providers/Microsoft.Compute/disks", "2023-04-02", false,
                                 [](AzureJudge& j, const AzureDisk& d) { return judge_disk(j, d, DiskRule::plain); });
}

CleanupResult clean_aks_orphan_disk(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzureDisk>(
      scanner, finding, "/providers/Microsoft.Compute/disks", "2023-04-02", false,
      [](AzureJudge& j, const AzureDisk& d) { return judge_disk(j, d, DiskRule::kubernetes_leftover); });
}

CleanupResult clean_snapshot(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzureSnapshot>(scanner, finding, "/providers/Microsoft.Compute/snapshots", "2023-04-02", false,
                                     judge_snapshot);
}

CleanupResult clean_public_ip(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzurePublicIp>(scanner, finding, "/providers/Microsoft.Network/publicIPAddresses", "2023-04-01",
                                     false, judge_public_ip);
}

CleanupResult clean_aks_orphan_ip(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzurePublicIp>(scanner, finding, "/providers/Microsoft.Network/publicIPAddresses", "2023-04-01",
                                     false, judge_aks_public_ip);
}

CleanupResult clean_network_interface(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzureNic>(scanner, finding, "/providers/Microsoft.Network/networkInterfaces", "2023-04-01", true,
                                judge_nic);
}

CleanupResult clean_app_service_plan(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzureAsp>(scanner, finding, "/providers/Microsoft.Web/serverfarms", "2022-03-01", false,
                                judge_plan);
}

CleanupResult clean_storage_account(const AzureScanner& scanner, const WastedResource& finding) {
  return clean_listed<AzureStorageAccount>(scanner, finding, "/providers/Microsoft.Storage/storageAccounts",
                                           "2023-01-01", false, judge_storage_account);
}

CleanupResult clean_sql_database(const AzureScanner& scanner, const WastedResource& finding) {
  std::vector<Unjudged> unjudged;
  AzureJudge judge(scanner, unjudged);
  std::vector<AzureSqlDatabase> databases;
  for (const auto& server :
       list_collection<AzureResource>(scanner, judge.token, "/providers/Microsoft.Sql/servers", "2021-11-01"))
    for (auto& db : list_all<AzureSqlDatabase>(scanner, judge.token,
                                               checked_arm_id(server.id) + "/databases?api-version=2021-11-01"))
      databases.push_back(std::move(db));
  const auto database = find_named(databases, finding, false);
  if (!database) return no_longer_found();
  return clean_when_still_unused(judge_database(judge, *database), unjudged,
                                 [&] { scanner.delete_resource(database->id, "2021-11-01"); });
}

CleanupResult clean_virtual_machine(const AzureScanner& scanner, const WastedResource& finding) {
  std::vector<Unjudged> unjudged;
  AzureJudge judge(scanner, unjudged);
  const auto listed =
      find_named(list_collection<AzureResource>(scanner, judge.token, "/providers/Microsoft.Compute/virtualMachines",
                                                kComputeVersion),
                 finding, false);
  if (!listed) return no_longer_found();
  // The machine itself, with its run-time state: a single machine's read may expand its
  // instance view.
  const net::Response read =
      scanner.answer(judge.token, checked_arm_id(listed->id) + "?api-version=" + std::string(kComputeVersion) +
                                      "&$expand=instanceView");
  if (read.status == 404) return no_longer_found();
  if (!read.ok()) throw net::service_error("Azure", "virtualMachines", read.status, read.body);
  const json::Value machine = json::parse(read.body);
  const Judgement judgement = judge_vm(judge, json::from_value<AzureVm>(machine));
  if (!unjudged.empty() || !judgement.finding || judgement.finding->action_type != "DELETE")
    return clean_when_still_unused(judgement, unjudged, [] {});
  if (const auto update = detach_update(machine)) {
    try {
      scanner.change_resource("Update", "PATCH", listed->id, kComputeVersion, json::dump(*update));
    } catch (const std::exception& e) {
      return {false,
              std::string("its disks and network interfaces could not be set to stay when it is deleted: ") + e.what()};
    }
  }
  scanner.delete_resource(listed->id, kComputeVersion);
  return {true, {}};
}

}  // namespace veydrin::azure
