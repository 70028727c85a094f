#include "core/net/xml_answer.h"

#include <cstring>

namespace veydrin::net {
namespace {

std::string clip(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);  // XML text bodies are ASCII in practice; cut is cosmetic
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return text;
}

}  // namespace

std::optional<ServiceFault> find_service_fault(const pugi::xml_node& root) {
  for (auto node = root; node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    if (std::strcmp(node.name(), "Error") == 0 && node.child("Code")) {
      return ServiceFault{node.child("Code").text().as_string(), node.child("Message").text().as_string()};
    }
    if (auto inner = find_service_fault(node.first_child())) return inner;
  }
  return std::nullopt;
}

XmlDoc read_xml_answer(const Response& response, const std::string& service) {
  auto doc = std::make_shared<pugi::xml_document>();
  auto parsed = doc->load_buffer(response.body.data(), response.body.size());
  bool is_xml = parsed && doc->document_element();
  if (is_xml) {
    std::string root = doc->document_element().name();
    bool error_root =
        root == "Error" || root == "ErrorResponse" || (root == "Response" && doc->child("Response").child("Errors"));
    if (error_root || !response.ok()) {
      if (auto fault = find_service_fault(doc->document_element()))
        throw Error(ErrorKind::service,
                    service + ": " + fault->code + ": " + clip(fault->message, 300) + " (HTTP " +
                        std::to_string(response.status) + ")",
                    static_cast<int>(response.status), fault->code);
    }
  }
  if (!response.ok())
    throw Error(ErrorKind::service, service + ": HTTP " + std::to_string(response.status),
                static_cast<int>(response.status));
  if (!is_xml) {
    // Some operations (deletions) answer 2xx without a body: an empty document.
    if (response.body.find_first_not_of(" \t\r\n") == std::string::npos) return std::make_shared<pugi::xml_document>();
    throw Error(ErrorKind::response, service + ": the answer is not XML");
  }
  return doc;
}

std::optional<std::string> child_text(const pugi::xml_node& node, const char* name) {
  auto child = node.child(name);
  if (!child) return std::nullopt;
  return std::string(child.text().as_string());
}

}  // namespace veydrin::net
