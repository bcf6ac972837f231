# The Windows zip (scripts/windows --package): every program installed here,
# at the top of the zip beside README.txt, the bench's guide. The station
# works in the folder it is started in, so its programs, Config.ini and the
# runners' Bat\ folder sit together.
set(vantrel_windows_programs vantrel vantrel-cli vantrel-sim)
install(TARGETS ${vantrel_windows_programs} RUNTIME DESTINATION . COMPONENT vantrel)

# The guide with the version in it and Windows line ends, for Notepad.
configure_file(packaging/windows/README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT vantrel)

# The programs alone, without the tests: what the zip's release build builds.
add_custom_target(vantrel-windows-programs)
add_dependencies(vantrel-windows-programs ${vantrel_windows_programs})

# The installer (packaging/windows/installer.nsi), made with NSIS from the
# programs installed, stripped, into a folder of their own: not part of
# every build, since it takes the compression's time.
find_program(VANTREL_MAKENSIS makensis)
if(VANTREL_MAKENSIS)
  set(vantrel_setup ${CMAKE_BINARY_DIR}/vantrel-${PROJECT_VERSION}-setup.exe)
  set(vantrel_setup_stage ${CMAKE_BINARY_DIR}/setup-stage)
  add_custom_command(OUTPUT ${vantrel_setup}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${vantrel_setup_stage}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${vantrel_setup_stage} --component vantrel --strip
    COMMAND ${VANTREL_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${vantrel_setup_stage}
      -DICON=${vantrel_icon} -DOUTFILE=${vantrel_setup} ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi
    DEPENDS ${vantrel_windows_programs} ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi
      ${CMAKE_BINARY_DIR}/packaging/README.txt ${vantrel_icon}
    COMMENT "Making the installer vantrel-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  add_custom_target(vantrel-windows-setup DEPENDS ${vantrel_setup})
endif()
