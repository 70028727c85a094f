// Each rule of the Akamai checks that can advise DELETE, against its proof table.
#include "core/providers/akamai/akamai_scanner.h"
#include "tests/core/providers/linode/linode_proof_fixture.h"

namespace veydrin::akamai {
namespace {

TEST(AkamaiProof, EveryMemberThatShowsUseOrProtectsKeepsDeleteAway) {
  testing::linode_proof::prove_every_rule<AkamaiScanner>(
      {"tests/core/providers/akamai/proof/akamai_instance_idle.proof.md",
       "tests/core/providers/akamai/proof/akamai_volume_orphan.proof.md",
       "tests/core/providers/akamai/proof/akamai_ip_unused.proof.md",
       "tests/core/providers/akamai/proof/akamai_lb_idle.proof.md",
       "tests/core/providers/akamai/proof/akamai_snapshot_old.proof.md"});
}

}  // namespace
}  // namespace veydrin::akamai
