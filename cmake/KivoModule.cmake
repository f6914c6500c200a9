# A module is a shared library named <name>.so that exports KivoInterfaceInitProc and nothing else.
set(KIVO_MODULE_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/module.map)

# kivo_add_module(<target> NAME <file name without .so> [OUTPUT_DIR <dir>] SOURCES ... [LIBS ...])
function(kivo_add_module target)
  cmake_parse_arguments(M "" "NAME;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT M_OUTPUT_DIR)
    set(M_OUTPUT_DIR ${KIVO_MODULE_DIR})
  endif()
  add_library(${target} MODULE ${M_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${M_NAME} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/..;$ORIGIN"
    LINK_DEPENDS ${KIVO_MODULE_VERSION_SCRIPT})
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_link_options(${target} PRIVATE -Wl,--version-script=${KIVO_MODULE_VERSION_SCRIPT})
  if(NOT KIVO_SANITIZE AND NOT KIVO_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(${target} PRIVATE kivo_core kivo_platform ${M_LIBS})
endfunction()
