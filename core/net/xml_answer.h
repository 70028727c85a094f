#pragma once
// Reading the XML answers of AWS-style services (the Query protocol and S3 REST-XML, at AWS and
// at every S3-compatible store). An error status or an error body becomes net::Error (service)
// with the service's code and message; an answer that is not XML becomes net::Error (response).
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "core/net/http_client.h"

namespace veydrin::net {

using XmlDoc = std::shared_ptr<const pugi::xml_document>;

struct ServiceFault {
  std::string code;
  std::string message;
};

// The first <Error> element with a <Code> child, wherever the service nests it.
std::optional<ServiceFault> find_service_fault(const pugi::xml_node& root);

// `service` names the service in error texts ("EC2 DescribeVolumes", "S3 ListBuckets"). A 2xx
// answer without a body gives an empty document.
XmlDoc read_xml_answer(const Response& response, const std::string& service);

// Text of the first child element with this name (namespaces ignored); nullopt when absent.
std::optional<std::string> child_text(const pugi::xml_node& node, const char* name);

}  // namespace veydrin::net
