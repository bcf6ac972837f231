# vantrel_platform_sources(<target> <file>...): what the systems do
# differently lives beside the common code of a folder, the Linux form in
# posix/<file> and the Windows form in win32/<file>. This adds to <target>
# each file's form for the system built for. A file that only one system has
# is named the same way, and the other system's build passes over it; a name
# that neither folder holds stops the configuration.
function(vantrel_platform_sources target)
  if(WIN32)
    set(form win32)
  else()
    set(form posix)
  endif()
  foreach(file IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${form}/${file})
      target_sources(${target} PRIVATE ${form}/${file})
    elseif(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/posix/${file} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/win32/${file})
      message(FATAL_ERROR "${file} is in neither posix/ nor win32/ of ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
endfunction()
