# The program's folders under src/, one library each, linked to the layers
# below it and to nothing else (the README's source tree gives the order).
#
# vorbix_layer(NAME FOLDER [BELOW lib...]) makes library NAME of the .cpp
# files in src/FOLDER. vorbix_layer_check(NAME [BELOW lib...]) links all of
# NAME's objects, with only the BELOW libraries, into a program of its own,
# built with everything else: an include against the layers (a call to a
# folder above, or beside, that the BELOW list does not name) fails the link.

function(vorbix_layer_check name)
  cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
  add_executable(${name}_layer_check ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${name}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>"
                                                    ${LAYER_BELOW})
endfunction()

function(vorbix_layer name folder)
  cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/src/core/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${LAYER_BELOW})
  vorbix_layer_check(${name} BELOW ${LAYER_BELOW})
endfunction()
