// The whole AWS scan, drawn from the check table.
#include "core/providers/aws/aws_check_table.h"

namespace veydrin::aws {

std::vector<WastedResource> Scanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::aws
