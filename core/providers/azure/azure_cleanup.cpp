// Deleting what an Azure finding names. Most findings carry a resource's name, not its id, and
// each kind of resource has its own api-version: the cleanup operation of the finding's kind
// (azure_cleanups.h) names its collection, the collection is listed under the scanner's
// subscription, and only a single match is deleted.
// Resource Manager may accept a delete (202) and finish it later: the delete is done only when
// the operation it names reports success.
#include <stdexcept>

#include "core/json/value.h"
#include "core/net/error_answer.h"
#include "core/net/operation_poll.h"
#include "core/net/url.h"
#include "core/providers/azure/azure_lists.h"
#include "core/text/utf8.h"

namespace veydrin::azure {
namespace {

std::string failure_text(std::string_view body) { return "Azure Delete Failed: " + std::string(body); }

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
net::OperationState read_status(const net::Response& answer, bool status_body_required) {
  if (answer.status == 202) return {false, net::retry_after_of(answer)};
  if (!answer.ok()) throw std::runtime_error(failure_text(answer.body));
  const auto status = reported_status(answer.body);
  if (!status) {
    if (status_body_required) throw std::runtime_error(failure_text("the operation status answer holds no status"));
    return {true, std::nullopt};
  }
  if (*status == "Succeeded") return {true, std::nullopt};
  if (*status == "Failed" || *status == "Canceled") {
    const auto error = net::read_error_answer(answer.body);
    throw std::runtime_error(failure_text(*status + (error ? ": " + error->code + ": " + error->message : "")));
  }
  return {false, net::retry_after_of(answer)};
}

std::vector<AzureResource> candidates(const AzureScanner& scanner, const std::string& token,
                                      const AzureCollection& collection) {
  if (!collection.path.empty())
    return list_collection<AzureResource>(scanner, token, collection.path, collection.api_version);
  std::vector<AzureResource> databases;
  for (const auto& server :
       list_collection<AzureResource>(scanner, token, "/providers/Microsoft.Sql/servers", collection.api_version))
    for (auto& db :
         list_all<AzureResource>(scanner, token, checked_arm_id(server.id) + "/databases?api-version=2021-11-01"))
      databases.push_back(std::move(db));
  return databases;
}

}  // namespace

void AzureScanner::delete_resource(std::string_view resource_id, std::string_view api_version) const {
  std::string token = get_token();
  std::string url = settings_.management_base_url + checked_arm_id(std::string(resource_id)) +
                    "?api-version=" + std::string(api_version);
  net::Response response = send(token, "DELETE", url);
  if (response.status == 200 || response.status == 204) return;
  if (response.status != 201 && response.status != 202) throw std::runtime_error(failure_text(response.body));
  // Accepted: follow the operation it names, Azure-AsyncOperation first.
  const auto async_operation = response.header("Azure-AsyncOperation");
  const std::optional<std::string> monitor = async_operation ? async_operation : response.header("Location");
  if (!monitor) throw std::runtime_error(failure_text("accepted, but no operation was named to follow"));
  // The token goes only to Resource Manager, whatever address an answer names.
  const auto target = net::parse_url(*monitor);
  const auto management = net::parse_url(settings_.management_base_url);
  if (!target || !management || !text::equals_ignore_ascii_case(target->origin(), management->origin()))
    throw std::runtime_error(failure_text("the operation to follow is not on the Resource Manager host"));
  net::wait_for_operation(settings_.operation_polling, "Azure delete of " + std::string(resource_id),
                          net::retry_after_of(response),
                          [&] { return read_status(send(token, "GET", *monitor), async_operation.has_value()); });
}

void AzureScanner::delete_finding(const WastedResource& finding, const AzureCollection& collection) const {
  std::string token = get_token();
  std::vector<std::string> matches;
  for (const auto& resource : candidates(*this, token, collection)) {
    bool same = collection.by_id ? resource.id == finding.id
                                 : resource.name == finding.id && resource.location == finding.region;
    if (same) matches.push_back(resource.id);
  }
  if (matches.empty())
    throw std::runtime_error("Azure " + finding.resource_type + " '" + finding.id + "' in " + finding.region +
                             " was not found in subscription " + subscription_id());
  if (matches.size() > 1)
    throw std::runtime_error("Azure " + finding.resource_type + " '" + finding.id + "' in " + finding.region +
                             " names " + std::to_string(matches.size()) + " resources; none was deleted");
  delete_resource(matches.front(), collection.api_version);
}

}  // namespace veydrin::azure
