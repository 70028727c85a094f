#pragma once
// How googletest shows findings and check results when a comparison fails: field by field, with
// texts quoted, so a failure points at the member that differs instead of at the bytes of an
// object. The test programs' shared precompiled header carries this file, so every test sees
// these printers without including it.
#include <ostream>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"

namespace veydrin {

void PrintTo(const WastedResource& finding, std::ostream* out);
void PrintTo(const Unjudged& unjudged, std::ostream* out);
void PrintTo(const CheckResult& result, std::ostream* out);

}  // namespace veydrin
