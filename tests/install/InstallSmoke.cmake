cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and starts the installed program far
# enough to prove it finds its shipped data: -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/quarzel share/quarzel/lan.ini share/applications/org.quarzel.Quarzel.desktop
    share/metainfo/org.quarzel.Quarzel.metainfo.xml share/icons/hicolor/scalable/apps/org.quarzel.Quarzel.svg
    share/icons/hicolor/48x48/apps/org.quarzel.Quarzel.png)
  if(NOT EXISTS ${WORK_DIR}/prefix/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(EXISTS ${WORK_DIR}/prefix/share/quarzel/sandbox)
  message(FATAL_ERROR "the sandbox sample must not be installed")
endif()
# The installed share folder is not writable for users; here it is, so make it
# read-only to take the path a real installation takes.
file(CHMOD_RECURSE ${WORK_DIR}/prefix DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE
  FILE_PERMISSIONS OWNER_READ OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${WORK_DIR}/home
    XDG_CONFIG_HOME=${WORK_DIR}/config ${WORK_DIR}/prefix/bin/quarzel --self-test
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(CHMOD_RECURSE ${WORK_DIR}/prefix DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed program did not pass its self-test (${rc})")
endif()
if(NOT out MATCHES "shipped data in ${WORK_DIR}/prefix/share/quarzel/")
  message(FATAL_ERROR "the installed program did not read the installed data")
endif()
if(NOT out MATCHES "settings in ${WORK_DIR}/config/")
  message(FATAL_ERROR "the installed program keeps its settings outside the user's config folder")
endif()
