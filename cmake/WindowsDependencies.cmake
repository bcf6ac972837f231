# What the Windows build takes from Debian's packages: GoogleTest built from
# its sources with the cross compiler, and the header-only JSON and
# command-line libraries seen through a folder of their own, since the rest
# of /usr/include is Linux's and must not reach the Windows compiler.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(vantrel_header_only ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${vantrel_header_only})

# find_package(PACKAGE) gives TARGET, an interface library of the headers in
# /usr/include/FOLDER.
function(vantrel_header_only_package package target folder)
  file(CREATE_LINK /usr/include/${folder} ${vantrel_header_only}/${folder} SYMBOLIC)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${package}-config.cmake "
if(NOT TARGET ${target})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${vantrel_header_only}
    INTERFACE_INCLUDE_DIRECTORIES ${vantrel_header_only})
endif()
")
endfunction()

vantrel_header_only_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
vantrel_header_only_package(cli11 CLI11::CLI11 CLI)
