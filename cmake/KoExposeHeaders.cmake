# Each target sees the headers of the targets it links, and no others: a layer that includes a
# header of a higher one fails to compile instead of growing a hidden dependency.
#
# ko_expose_headers(<target> [<header>...])
#
# Builds an include root of the target's own in the build tree, include/<target>/, holding a
# link to each of its headers at its path from the source root, so that includes keep their
# root-relative spelling ("server/DataModule.h"). A library hands that root to whoever links it
# (PUBLIC); an executable or a test keeps it to itself. The header beside each source file of
# the target (X.h beside X.cpp) belongs to it; headers without a source file of their own are
# named after the target, as paths from the calling CMakeLists.txt or absolute (generated ones).
# Several targets may share a folder: each root holds its own files only.
function(ko_expose_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Made afresh at every configure, so a header that leaves the target leaves its root too.
  file(REMOVE_RECURSE ${root})

  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(headers)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      cmake_path(REPLACE_EXTENSION source LAST_ONLY .h OUTPUT_VARIABLE header)
      if(EXISTS ${header})
        list(APPEND headers ${header})
      endif()
    endif()
  endforeach()
  foreach(header IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND headers ${header})
  endforeach()

  if(NOT headers)
    return()
  endif()

  foreach(header IN LISTS headers)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${header} NORMALIZE generated)
    if(generated)
      # Generated beside its target's build folder; included by its bare name.
      cmake_path(GET header FILENAME relative)
    else()
      cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(NOT EXISTS ${header})
        message(FATAL_ERROR "${target}: no header ${header}")
      endif()
    endif()
    cmake_path(GET relative PARENT_PATH folder)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(CREATE_LINK ${header} ${root}/${relative} SYMBOLIC)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
