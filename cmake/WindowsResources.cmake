# What Windows shows of each program (packaging/windows/Program.rc.in): the
# program icon, drawn at build time by the station's own renderer through a
# tool built for the building machine (packaging/windows/icon-tool), the
# version resource and, for the window, its manifest. windres compiles them
# (the RC language, enabled at the top).
include(ExternalProject)

set(vantrel_resources ${CMAKE_BINARY_DIR}/windows-resources)
set(vantrel_icon_tool ${CMAKE_BINARY_DIR}/icon-tool/bin/vantrel-ico)
# No toolchain file: the project of its own finds the building machine's compiler.
ExternalProject_Add(vantrel-icon-tool
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging/windows/icon-tool
  BINARY_DIR ${CMAKE_BINARY_DIR}/icon-tool/build
  INSTALL_DIR ${CMAKE_BINARY_DIR}/icon-tool
  CMAKE_ARGS -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_BUILD_TYPE=Release -DVANTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${vantrel_icon_tool})

set(vantrel_icon ${vantrel_resources}/vantrel.ico)
add_custom_command(OUTPUT ${vantrel_icon}
  COMMAND ${vantrel_icon_tool} ${vantrel_icon} 16 24 32 48 256
  DEPENDS vantrel-icon-tool ${vantrel_icon_tool}
  COMMENT "Drawing the program icon for Windows")
add_custom_target(vantrel-windows-icon DEPENDS ${vantrel_icon})

configure_file(packaging/windows/vantrel.manifest.in ${vantrel_resources}/vantrel.manifest @ONLY)

# vantrel_windows_resources(TARGET DESCRIPTION [MANIFEST]): TARGET.exe gets
# the icon, its version resource with DESCRIPTION and, with MANIFEST, the
# window's manifest.
function(vantrel_windows_resources target description)
  set(VANTREL_RC_NAME ${target})
  set(VANTREL_RC_DESCRIPTION ${description})
  set(VANTREL_RC_ICON ${vantrel_icon})
  set(depends ${vantrel_icon})
  set(VANTREL_RC_MANIFEST "")
  if(ARGN STREQUAL MANIFEST)
    # 1 and 24: the manifest that Windows reads when it starts the program.
    set(VANTREL_RC_MANIFEST "1 24 \"${vantrel_resources}/vantrel.manifest\"")
    list(APPEND depends ${vantrel_resources}/vantrel.manifest)
  endif()
  set(rc ${vantrel_resources}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/Program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${depends}")
  add_dependencies(${target} vantrel-windows-icon)
endfunction()

vantrel_windows_resources(vantrel "Vantrel test station" MANIFEST)
vantrel_windows_resources(vantrel-cli "Vantrel test station without a window")
vantrel_windows_resources(vantrel-sim "Vantrel stand-in for the RX30's runner programs")
