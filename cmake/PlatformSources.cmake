# vantrel_platform_sources(<target> <file>...): what the systems do
# differently lives beside the common code of a folder, the Linux form in
# posix/ and the Windows form in win32/ under the folder that holds the
# common code. This adds to <target> each file's form for the system built
# for: NAME.cpp is posix/NAME.cpp or win32/NAME.cpp, and sub/NAME.cpp is
# sub/posix/NAME.cpp or sub/win32/NAME.cpp. A file that only one system has
# is named the same way, and the other system's build passes over it; a name
# that neither folder holds stops the configuration.
function(vantrel_platform_sources target)
  if(WIN32)
    set(form win32)
  else()
    set(form posix)
  endif()
  foreach(file IN LISTS ARGN)
    get_filename_component(folder ${file} DIRECTORY)
    get_filename_component(name ${file} NAME)
    if(folder)
      set(folder ${folder}/)
    endif()
    set(here ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    if(EXISTS ${here}${form}/${name})
      target_sources(${target} PRIVATE ${folder}${form}/${name})
    elseif(NOT EXISTS ${here}posix/${name} AND NOT EXISTS ${here}win32/${name})
      message(FATAL_ERROR "${file} has a form in neither posix/ nor win32/ of ${here}")
    endif()
  endforeach()
endfunction()
