#include "core/model/wasted_resource.h"

namespace veydrin {

std::string default_action() { return "DELETE"; }

}  // namespace veydrin
