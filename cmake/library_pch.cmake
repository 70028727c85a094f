# In a unity build (scripts/test) the libraries and the program share one precompiled header of
# the standard headers and nlohmann's JSON header (cmake/library_pch.h): three in four of their
# translation units include the JSON header, and these headers are about nine tenths of each
# unit's preprocessed text, parsed again in every unit otherwise. It is made once, by a target
# with no definitions of its own, under the flags of this folder, which every library has. The
# benchmarks, compiled under flags of their own, make theirs likewise (bench/). A per-file build
# leaves the headers out, so each source there still compiles from its own includes alone.

# veydrin_reuse_pch(<pch target> <folder>... [EXCEPT <target>...]): the libraries and programs
# defined in the folders and below them use the precompiled header of <pch target>. A target
# compiled with a macro the header was not (WebKitGTK's -pthread defines _REENTRANT) could not
# use it and is named after EXCEPT.
function(veydrin_reuse_pch pch)
  cmake_parse_arguments(PARSE_ARGV 1 REUSE "" "" "EXCEPT")
  foreach(dir IN LISTS REUSE_UNPARSED_ARGUMENTS)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT target IN_LIST REUSE_EXCEPT)
        target_precompile_headers(${target} REUSE_FROM ${pch})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
      veydrin_reuse_pch(${pch} ${subdir} EXCEPT ${REUSE_EXCEPT})
    endforeach()
  endforeach()
endfunction()

if(CMAKE_UNITY_BUILD)
  add_library(veydrin_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(veydrin_library_pch PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(veydrin_library_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/library_pch.h)
endif()
