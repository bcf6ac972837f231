# The Windows zip (scripts/windows --package): every program installed here,
# at the top of the zip beside README.txt, the bench's guide. The station
# works in the folder it is started in, so its programs, Config.ini and the
# runners' Bat\ folder sit together.
set(vantrel_windows_programs vantrel vantrel-cli vantrel-sim)
install(TARGETS ${vantrel_windows_programs} RUNTIME DESTINATION .)

# The guide with the version in it and Windows line ends, for Notepad.
configure_file(packaging/windows/README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)

# The programs alone, without the tests: what the zip's release build builds.
add_custom_target(vantrel-windows-programs)
add_dependencies(vantrel-windows-programs ${vantrel_windows_programs})
