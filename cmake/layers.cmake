# One static library per layer. Each layer sees its own headers and those of
# the layers it is built on, through a directory of its own in the build tree
# that links to its source directory alone; a layer's check (check_layer.cmake)
# runs before it compiles. Sources are globbed, so a new file lands in its
# layer's library by where it lies.

set(VELMOR_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/layer_checks)

# The shared headers every app layer may include: those right in src/ (the
# records, and the interfaces through which a host hears of the program).
file(MAKE_DIRECTORY ${VELMOR_LAYER_ROOT}/records)
file(GLOB VELMOR_SHARED_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
set(VELMOR_SHARED_NAMES "")
foreach(header ${VELMOR_SHARED_HEADERS})
  get_filename_component(name ${header} NAME)
  file(CREATE_LINK ${header} ${VELMOR_LAYER_ROOT}/records/${name} SYMBOLIC)
  list(APPEND VELMOR_SHARED_NAMES ${name})
endforeach()

# velmor_layer_target(TARGET DIR INCLUDE_AS CHECK_AS SOURCES... ):
# the library (or, while its directory has no sources yet, an interface)
# and its check.
function(velmor_layer_target target dir include_as check_as)
  set(sources ${ARGN})
  get_filename_component(parent ${VELMOR_LAYER_ROOT}/${target}/${include_as} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${VELMOR_LAYER_ROOT}/${target}/${include_as} SYMBOLIC)
  file(GLOB checked CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/layer_checks/${target}.ok)
  string(REPLACE ";" "," allowed "${VELMOR_ALLOWED_${target}}")
  string(REPLACE ";" "," refused "${VELMOR_REFUSED_${target}}")
  # An app layer above the platform may not name the emulated PC's devices.
  set(devices "")
  if(check_as STREQUAL "app" AND NOT dir STREQUAL "src/platform")
    set(devices ${CMAKE_SOURCE_DIR}/src/platform/pc.h)
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${check_as} -DALLOWED=${allowed} -DREFUSED=${refused}
            -DDIR=${CMAKE_SOURCE_DIR}/${dir} -DSTAMP=${stamp} -DDEVICES=${devices}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake
    DEPENDS ${checked} ${devices} ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake
    COMMENT "Checking the includes of ${dir}")
  add_custom_target(${target}_check DEPENDS ${stamp})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${VELMOR_LAYER_ROOT}/${target})
    add_dependencies(${target} ${target}_check)
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${VELMOR_LAYER_ROOT}/${target})
    add_dependencies(${target} ${target}_check)
    set(scope INTERFACE)
  endif()
  set(VELMOR_LAYER_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# velmor_layer(NAME DEPENDS LOWER... [EXTRA SOURCE...]): platform and app
# layers, compiled with host calls poisoned. An app layer also sees the
# shared records.
function(velmor_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "DEPENDS;EXTRA")
  set(target velmor_${name})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  # What this layer may include: itself, every layer below, and the records.
  set(allowed ${name})
  foreach(lower ${L_DEPENDS})
    list(APPEND allowed ${VELMOR_ALLOWED_velmor_${lower}})
  endforeach()
  if(NOT name STREQUAL "platform")
    list(APPEND allowed ${VELMOR_SHARED_NAMES})
  endif()
  list(REMOVE_DUPLICATES allowed)
  set(VELMOR_ALLOWED_${target} "${allowed}" CACHE INTERNAL "")
  velmor_layer_target(${target} src/${name} ${name} app ${sources} ${L_EXTRA})
  foreach(lower ${L_DEPENDS})
    target_link_libraries(${target} ${VELMOR_LAYER_SCOPE} velmor_${lower})
  endforeach()
  if(NOT name STREQUAL "platform")
    target_include_directories(${target} ${VELMOR_LAYER_SCOPE} ${VELMOR_LAYER_ROOT}/records)
  endif()
  if(VELMOR_LAYER_SCOPE STREQUAL "PUBLIC")
    target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/src/platform/host_calls_forbidden.h)
  endif()
endfunction()

# velmor_host_layer(TARGET DIR DEPENDS LIBS... [EXCLUDE NAME...]): a host
# library; host headers are its business, climbing is still refused.
function(velmor_host_layer target dir)
  cmake_parse_arguments(PARSE_ARGV 2 L "" "" "DEPENDS;EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${excluded})
  endforeach()
  string(REPLACE "src/" "" include_as ${dir})
  set(allowed ${include_as})
  foreach(lower ${L_DEPENDS})
    list(APPEND allowed ${VELMOR_ALLOWED_${lower}})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(VELMOR_ALLOWED_${target} "${allowed}" CACHE INTERNAL "")
  velmor_layer_target(${target} ${dir} ${include_as} host ${sources})
  target_link_libraries(${target} ${VELMOR_LAYER_SCOPE} ${L_DEPENDS})
endfunction()
