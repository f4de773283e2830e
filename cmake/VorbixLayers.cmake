# The program's folders under src/, one library each, linked to the layers
# below it and to nothing else (the README's source tree gives the order).
#
# vorbix_layer(NAME FOLDER [BELOW lib...]) makes library NAME of the .cpp
# files in src/FOLDER. vorbix_layer_check(NAME FOLDER [BELOW lib...]) links
# all of NAME's objects, with only the BELOW libraries, into a program of its
# own, built with everything else: a call from the folder into one above, or
# beside, that the BELOW list does not name fails the link. An include made
# only for types or constants links without a call: vorbix_layer_includes()
# adds the test layer_includes, which reads every #include of the folders
# against the same lists.

function(vorbix_layer_check name folder)
  cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
  add_executable(${name}_layer_check ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${name}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>"
                                                    ${LAYER_BELOW})
  set_property(GLOBAL APPEND PROPERTY VORBIX_LAYERS ${name})
  set_property(GLOBAL PROPERTY VORBIX_LAYER_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY VORBIX_LAYER_BELOW_${name} ${LAYER_BELOW})
endfunction()

# The layers below `name`, all the way down.
function(vorbix_layers_below name out)
  get_property(below GLOBAL PROPERTY VORBIX_LAYER_BELOW_${name})
  set(all)
  foreach(lower IN LISTS below)
    get_property(known GLOBAL PROPERTY VORBIX_LAYER_FOLDER_${lower} SET)
    if(known)
      vorbix_layers_below(${lower} further)
      list(APPEND all ${lower} ${further})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# After every layer: the folders each may include, written for the test.
function(vorbix_layer_includes)
  get_property(layers GLOBAL PROPERTY VORBIX_LAYERS)
  set(text "")
  set(folders)
  foreach(name IN LISTS layers)
    get_property(folder GLOBAL PROPERTY VORBIX_LAYER_FOLDER_${name})
    list(APPEND folders ${folder})
    vorbix_layers_below(${name} below)
    set(allowed ${folder})
    foreach(lower IN LISTS below)
      get_property(lowerFolder GLOBAL PROPERTY VORBIX_LAYER_FOLDER_${lower})
      list(APPEND allowed ${lowerFolder})
    endforeach()
    string(REPLACE "/" "_" key ${folder})
    string(APPEND text "set(ALLOWED_${key} \"${allowed}\")\n")
  endforeach()
  string(APPEND text "set(LAYER_FOLDERS \"${folders}\")\n")
  file(WRITE ${CMAKE_BINARY_DIR}/layer_folders.cmake "${text}")
  add_test(NAME layer_includes
    COMMAND ${CMAKE_COMMAND} -DLAYERS=${CMAKE_BINARY_DIR}/layer_folders.cmake
            -DSOURCE=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
endfunction()

function(vorbix_layer name folder)
  cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/src/core/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${LAYER_BELOW})
  vorbix_layer_check(${name} ${folder} BELOW ${LAYER_BELOW})
endfunction()
