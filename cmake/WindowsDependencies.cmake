# What the Windows build takes from Debian's packages: GoogleTest built from
# its sources with the cross compiler, and the header-only JSON and
# command-line libraries seen through a folder of their own, since the rest
# of /usr/include is Linux's and must not reach the Windows compiler.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(vantrel_header_only ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${vantrel_header_only})
file(CREATE_LINK /usr/include/nlohmann ${vantrel_header_only}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/CLI ${vantrel_header_only}/CLI SYMBOLIC)
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${vantrel_header_only}
    INTERFACE_INCLUDE_DIRECTORIES ${vantrel_header_only})
endif()
")
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/cli11-config.cmake "
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  set_target_properties(CLI11::CLI11 PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${vantrel_header_only}
    INTERFACE_INCLUDE_DIRECTORIES ${vantrel_header_only})
endif()
")
