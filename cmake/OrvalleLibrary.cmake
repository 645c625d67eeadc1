# One static library per source folder. Sources are picked up by glob so that
# adding a file to a folder needs no edit here. Files ending in X11.cpp are the
# X11 backends and are only built with ORVALLE_X11; files ending in
# NoX11.cpp are their stand-ins when it is off.
#
# RECURSE takes the sources of the folder's subfolders too (the host layer
# keeps its files in subfolders by what they wrap).
function(orvalle_library name folder)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  else()
    set(glob GLOB)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.c ${folder}/*.qrc)
  if(ORVALLE_X11)
    list(FILTER sources EXCLUDE REGEX "NoX11\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "[^o]X11\\.cpp$")
  endif()
  if(NOT sources)
    # A folder whose code has not arrived yet still gives a library to link.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp)
    file(WRITE ${placeholder} "namespace { [[maybe_unused]] int placeholder; }\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
