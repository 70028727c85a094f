#pragma once
// The texts a template cloud's account holds; each member reads the ones it needs and trims them.
#include <string>

namespace veydrin::rest_template {

struct TemplateCredentials {
  std::string token;
  std::string username;
  std::string password;
  std::string client_id;
  std::string client_secret;
  std::string endpoint;
  std::string project_id;
  std::string region_id;
};

}  // namespace veydrin::rest_template
