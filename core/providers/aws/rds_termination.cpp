// Deleting an RDS instance: the cleanup of an "RDS Instance" finding.
#include "core/providers/aws/scanner.h"

namespace veydrin::aws {

void Scanner::terminate_rds_instance(const std::string& db_instance_identifier) const {
  // Destructive: sent once, never retried here; the identifier goes out exactly as given.
  rds.call("DeleteDBInstance", {{"DBInstanceIdentifier", db_instance_identifier}, {"SkipFinalSnapshot", "true"}});
}

}  // namespace veydrin::aws
