// Each rule of the Linode checks that can advise DELETE, against its proof table.
#include "core/providers/linode/linode_scanner.h"
#include "tests/core/providers/linode/linode_proof_fixture.h"

namespace veydrin::linode {
namespace {

TEST(LinodeProof, EveryMemberThatShowsUseOrProtectsKeepsDeleteAway) {
  testing::linode_proof::prove_every_rule<LinodeScanner>(
      {"tests/core/providers/linode/proof/lin_linode_idle.proof.md",
       "tests/core/providers/linode/proof/lin_vol_unused.proof.md",
       "tests/core/providers/linode/proof/lin_ip_unused.proof.md",
       "tests/core/providers/linode/proof/lin_nodebal_unused.proof.md",
       "tests/core/providers/linode/proof/lin_snap_old.proof.md"});
}

}  // namespace
}  // namespace veydrin::linode
