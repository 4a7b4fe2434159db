# The browser build's libraries, under the target names the native build gets from Debian's
# packages: C and C++ libraries built for WebAssembly by web/build-deps.sh (RUNNER_WEB_PREFIXES,
# their install folders), header-only ones from Debian's packages through folders that hold only
# them (the system include folder itself would bring glibc's headers).
set(RUNNER_WEB_PREFIXES "" CACHE STRING "install folders of the WebAssembly libraries")
set(RUNNER_WEB_SYSTEM_HEADERS /usr/include CACHE PATH "where Debian's header-only libraries are")

function(web_headers target)
  set(root ${CMAKE_BINARY_DIR}/web-headers/${target})
  foreach(entry ${ARGN})
    get_filename_component(name ${entry} NAME)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${RUNNER_WEB_SYSTEM_HEADERS}/${entry} ${root}/${name} SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${root})
endfunction()

function(web_library target include)
  set(libraries)
  foreach(name ${ARGN})
    find_library(lib_${name} ${name} PATHS ${RUNNER_WEB_PREFIXES} PATH_SUFFIXES lib
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    list(APPEND libraries ${lib_${name}})
  endforeach()
  find_path(include_${target} ${include} PATHS ${RUNNER_WEB_PREFIXES} PATH_SUFFIXES include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(dir ${include_${target}}/${include} DIRECTORY)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${dir}
                                             INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()

web_headers(glm::glm glm)
web_headers(nlohmann_json::nlohmann_json nlohmann)
web_headers(fmt::fmt fmt)
set_property(TARGET fmt::fmt PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
web_headers(PkgConfig::stb stb/stb_truetype.h)

web_library(SQLite::SQLite3 sqlite3.h sqlite3)
web_library(SDL2::SDL2 SDL2/SDL.h SDL2)
web_library(PkgConfig::bullet bullet/btBulletDynamicsCommon.h BulletDynamics BulletCollision
            LinearMath)
web_library(zlib_web zlib.h z)
web_library(PNG::PNG png.h png16)
set_property(TARGET PNG::PNG APPEND PROPERTY INTERFACE_LINK_LIBRARIES zlib_web)

# WebGL2 is GL ES 3.0, linked by emscripten itself; this maps the renderer's loader onto it.
add_library(PkgConfig::epoxy INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::epoxy PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/web/include)

# What emscripten's libc++ 13 lacks of C++20.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_link_options(-fexceptions)
