# Every header of the project compiled on its own, without the forced include (cmake/poison.h
# reads in <string>, <cstdio> and more, which would hide a missing #include): one generated
# source per header, one object library per owning target, built with that target's include
# directories, definitions and options (its link closure's usage requirements included), so a
# library wrapper finds its library's headers and narrow literals stay CP932.
#
# A header belongs to the target that compiles the source beside it with the same name, else to
# a target compiling a source in its folder or made there, else the same for the nearest folder
# above.

function(kivo_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kivo_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kivo_add_header_check)
  kivo_collect_targets(${CMAKE_SOURCE_DIR} targets)
  # Source stems and folders per target, in the order the targets were made; a source that
  # several targets compile belongs first to the one whose folder holds it.
  foreach(pass home other)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(srcdir ${t} SOURCE_DIR)
      get_target_property(sources ${t} SOURCES)
      string(MAKE_C_IDENTIFIER "${srcdir}" dir_key)
      if(NOT DEFINED kivo_dir_${dir_key})
        set(kivo_dir_${dir_key} ${t})
      endif()
      foreach(src ${sources})
        if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|cc|c)$")
          continue()
        endif()
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${srcdir})
        get_filename_component(folder ${abs} DIRECTORY)
        get_filename_component(stem ${abs} NAME_WE)
        string(FIND "${folder}/" "${srcdir}/" at)
        set(home other)
        if(at EQUAL 0)
          set(home home)
        endif()
        if(pass STREQUAL home)
          string(MAKE_C_IDENTIFIER "${folder}" folder_key)
          string(MAKE_C_IDENTIFIER "${folder}/${stem}" stem_key)
          if(NOT DEFINED kivo_stem_${stem_key})
            set(kivo_stem_${stem_key} ${t})
          endif()
          if(NOT DEFINED kivo_folder_${folder_key})
            set(kivo_folder_${folder_key} ${t})
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()

  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/engine/*.h ${CMAKE_SOURCE_DIR}/adv/*.h
    ${CMAKE_SOURCE_DIR}/game/*.h ${CMAKE_SOURCE_DIR}/modules/*.h ${CMAKE_SOURCE_DIR}/tools/*.h
    ${CMAKE_SOURCE_DIR}/apps/*.h ${CMAKE_SOURCE_DIR}/tests/*.h ${CMAKE_SOURCE_DIR}/bench/*.h
    ${CMAKE_SOURCE_DIR}/fuzz/*.h)
  set(owners "")
  foreach(h ${headers})
    get_filename_component(folder ${CMAKE_SOURCE_DIR}/${h} DIRECTORY)
    get_filename_component(stem ${h} NAME_WE)
    string(MAKE_C_IDENTIFIER "${folder}/${stem}" stem_key)
    set(owner "")
    if(DEFINED kivo_stem_${stem_key})
      set(owner ${kivo_stem_${stem_key}})
    endif()
    while(NOT owner AND folder MATCHES "^${CMAKE_SOURCE_DIR}/.")
      string(MAKE_C_IDENTIFIER "${folder}" folder_key)
      if(DEFINED kivo_folder_${folder_key})
        set(owner ${kivo_folder_${folder_key}})
      elseif(DEFINED kivo_dir_${folder_key})
        set(owner ${kivo_dir_${folder_key}})
      endif()
      get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
    if(NOT owner)
      message(FATAL_ERROR "header check: no target compiles a source beside or above ${h}")
    endif()
    set(check ${CMAKE_BINARY_DIR}/header_check/${h}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${h}\"\n" @ONLY)
    # Options a header needs of every source that reads it (an instruction set), set on the
    # header in its owner's folder.
    get_source_file_property(own ${CMAKE_SOURCE_DIR}/${h} TARGET_DIRECTORY ${owner} COMPILE_OPTIONS)
    if(own)
      set_source_files_properties(${check} PROPERTIES COMPILE_OPTIONS "${own}")
    endif()
    list(APPEND owners ${owner})
    list(APPEND kivo_checks_${owner} ${check})
  endforeach()

  list(REMOVE_DUPLICATES owners)
  add_custom_target(header_check ALL)
  foreach(owner ${owners})
    set(lib header_check_${owner})
    add_library(${lib} OBJECT ${kivo_checks_${owner}})
    # The owner's own flags; the forced include is what the check leaves out.
    target_include_directories(${lib} PRIVATE $<TARGET_PROPERTY:${owner},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${lib} PRIVATE $<TARGET_PROPERTY:${owner},COMPILE_DEFINITIONS>)
    set_property(TARGET ${lib} PROPERTY COMPILE_OPTIONS
      "$<FILTER:$<TARGET_PROPERTY:${owner},COMPILE_OPTIONS>,EXCLUDE,poison\\.h>")
    add_dependencies(header_check ${lib})
  endforeach()
endfunction()
