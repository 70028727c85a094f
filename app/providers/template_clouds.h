#pragma once
// The clouds on the shared REST template: the scanner a saved account makes, and their descriptions.
#include <string_view>
#include <vector>

#include "app/providers/provider_description.h"
#include "core/providers/rest_template/template_scanner.h"

namespace veydrin::providers {

// The member's scanner from the saved account: a JSON object's text members, or a bare token
// (UpCloud: "user:password"); the account's route and the test's CA.
rest_template::TemplateScanner build_template_scanner(std::string_view provider_key, const scan::ScannerInputs& inputs);

// One description per member of the template.
std::vector<ProviderDescription> describe_template_clouds();

}  // namespace veydrin::providers
