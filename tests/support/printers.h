#pragma once
// How googletest shows findings and check results when a comparison fails: field by field, with
// texts quoted, so a failure points at the member that differs instead of at the bytes of an
// object. The shared fixtures include this file, and the test programs' precompiled header
// carries it too; a test built without that header still prints values, not raw bytes.
#include <ostream>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"

namespace veydrin {

void PrintTo(const WastedResource& finding, std::ostream* out);
void PrintTo(const Unjudged& unjudged, std::ostream* out);
void PrintTo(const CheckResult& result, std::ostream* out);

}  // namespace veydrin
