# scripts/test builds with CMAKE_UNITY_BUILD=ON: each target's sources are compiled eight to a
# file, which parses the shared headers and instantiates the shared templates once per eight
# sources instead of once per source (a half to two thirds less compile time). The files below
# define helpers under a name that another source of their target also uses (a clash, or an
# overload that leaves one unused), or declare `environ` before the system header does, so each
# keeps a translation unit of its own. A source added later that meets the same clash fails to
# compile in scripts/test: rename its helper or list it here.
function(veydrin_own_translation_unit target)
  if(TARGET ${target})
    list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
    set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

veydrin_own_translation_unit(veydrin_core
  core/env/environment.cpp
  core/providers/aws/credential_chain.cpp
  core/providers/azure/aks_checks.cpp
  core/providers/gcp/gke_checks.cpp
  core/providers/tianyi/tianyi_scanner.cpp)
veydrin_own_translation_unit(veydrin_api app/api/governance_routes.cpp)
veydrin_own_translation_unit(veydrin_governance app/governance/governance_stats.cpp)
veydrin_own_translation_unit(veydrin_notifications app/notifications/channel_rules.cpp)
veydrin_own_translation_unit(veydrin_providers app/providers/oracle.cpp app/providers/ovh.cpp)

veydrin_own_translation_unit(veydrin_test_support tests/support/header_signature_verifiers.cpp
                             tests/support/signed_cloud_verifiers.cpp)
veydrin_own_translation_unit(accounts_tests tests/app/accounts/aws_profile_files_test.cpp)
veydrin_own_translation_unit(governance_tests tests/app/governance/governance_stats_test.cpp)
veydrin_own_translation_unit(s3_compatible_tests tests/core/providers/s3_compatible/s3rver_store_test.cpp)
