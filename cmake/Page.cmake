# Whether the page's engine is built: the search compiled to WebAssembly with emscripten's em++
# (Debian's package emscripten). With HJ_PAGE=AUTO a missing em++ leaves the engine out with a
# message; with HJ_PAGE=ON it is an error; with HJ_PAGE=OFF nothing is looked for. A build without
# the engine refuses --html. Sets HJ_BUILD_PAGE, HJ_EMXX, HJ_EMXX_ENV, HJ_NODE and HJ_MINIFY_PAGE.
set(HJ_PAGE AUTO CACHE STRING "Build the page's engine with emscripten: AUTO (when em++ is found), ON or OFF")
set_property(CACHE HJ_PAGE PROPERTY STRINGS AUTO ON OFF)
set(HJ_BUILD_PAGE OFF)
set(HJ_MINIFY_PAGE OFF)
string(TOUPPER "${HJ_PAGE}" _hj_page)
if(_hj_page STREQUAL "OFF" OR _hj_page STREQUAL "NO" OR _hj_page STREQUAL "FALSE"
   OR _hj_page STREQUAL "0")
  message(STATUS "Page not built: HJ_PAGE=OFF")
  return()
endif()

# A tool the page needs is missing: with AUTO the page is left out, said in one line; else an
# error. A macro, so that its return() leaves this file.
macro(_hj_page_lacks short long)
  if(_hj_page STREQUAL "AUTO")
    message(STATUS "Page not built: missing ${short}")
    return()
  endif()
  message(FATAL_ERROR "HJ_PAGE=${HJ_PAGE} but the page needs ${long}")
endmacro()

find_program(HJ_EMXX em++)
if(NOT HJ_EMXX)
  _hj_page_lacks(emscripten "emscripten (em++)")
endif()

# emscripten's optimiser runs on node and needs the node modules Debian installs for it
# (node-acorn). A node that is not Debian's does not look where Debian puts them.
set(HJ_EMXX_ENV)
set(_hj_debian_node_modules /usr/share/nodejs)
if(EXISTS ${_hj_debian_node_modules}/acorn)
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    set(HJ_EMXX_ENV "NODE_PATH=${_hj_debian_node_modules}:$ENV{NODE_PATH}")
  else()
    set(HJ_EMXX_ENV "NODE_PATH=${_hj_debian_node_modules}")
  endif()
endif()
# node also packs the module for the page.
find_program(HJ_NODE NAMES node nodejs)
if(NOT HJ_NODE)
  _hj_page_lacks(node "node (nodejs)")
endif()
set(HJ_BUILD_PAGE ON)

# The page's scripts are minified by terser (Debian's node-terser), which node finds among
# Debian's modules as emscripten's optimiser finds acorn. Without it the page is built all the
# same, its scripts embedded as written less their comment lines and indentation, about a quarter
# larger.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${HJ_EMXX_ENV} ${HJ_NODE} -e "require.resolve('terser')"
                RESULT_VARIABLE _hj_terser OUTPUT_QUIET ERROR_QUIET)
if(_hj_terser EQUAL 0)
  set(HJ_MINIFY_PAGE ON)
else()
  message(STATUS "Page's scripts not minified: missing terser (node-terser)")
endif()
