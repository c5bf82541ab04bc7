# Project conventions: one library per source folder, named after its path
# (engine/core -> engine_core, game/scripts/ui/core -> game_scripts_ui_core), except the five
# layers of game/ (game_kit .. game_screens), which name their files.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic)
if(VELMORA_WERROR)
  list(APPEND VELMORA_WARNINGS -Werror)
endif()
# GCC 12 reports false overlaps in std::string concatenation at -O3 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VELMORA_WARNINGS -Wno-restrict)
endif()

if(VELMORA_SANITIZE)
  # Line tables are all a sanitizer report needs; full debug info triples the build folder.
  # A real converted to a whole number it does not fit is undefined too, but not part of
  # "undefined": it is asked for on its own.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

function(velmora_target_name out dir)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
  string(REPLACE "/" "_" name "${rel}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

function(velmora_common_options target)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}/")
endfunction()

# velmora_library([NAME name] [SOURCES file...] [DEPS lib...] [PRIVATE_DEPS lib...])
# Builds one library. Without SOURCES it builds every .cpp of the calling folder, named after the
# folder's path (engine/, native/ and the lower folders of game/ are a library each). The layers
# of game/ span folders: each names its library and its files (paths from the calling folder),
# as game/scripts/LAYERS sorts them; tools/check_layers.sh holds the two together.
# Each library is recorded under the folders of its sources, so that a test folder links the
# libraries that build the folder it mirrors (tests/CMakeLists.txt).
function(velmora_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  if(ARG_NAME)
    set(name "${ARG_NAME}")
  else()
    velmora_target_name(name "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(ARG_SOURCES)
    set(sources "")
    foreach(s IN LISTS ARG_SOURCES)
      list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${s}")
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT sources)
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES ${name})
    velmora_record_folder("${CMAKE_CURRENT_SOURCE_DIR}" ${name})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  velmora_common_options(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES ${name})
  foreach(s IN LISTS sources)
    get_filename_component(dir "${s}" DIRECTORY)
    velmora_record_folder("${dir}" ${name})
  endforeach()
endfunction()

# Adds a library to the ones that build the folder `dir` (VELMORA_FOLDER_<path with _>).
function(velmora_record_folder dir name)
  velmora_target_name(folder "${dir}")
  get_property(libs GLOBAL PROPERTY "VELMORA_FOLDER_${folder}")
  if(NOT name IN_LIST libs)
    set_property(GLOBAL APPEND PROPERTY "VELMORA_FOLDER_${folder}" ${name})
  endif()
endfunction()

function(velmora_add_source_folders)
  foreach(top IN LISTS ARGN)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${top}/CMakeLists.txt")
    list(SORT lists)
    foreach(list_file IN LISTS lists)
      get_filename_component(dir "${list_file}" DIRECTORY)
      add_subdirectory("${dir}")
    endforeach()
  endforeach()
endfunction()
