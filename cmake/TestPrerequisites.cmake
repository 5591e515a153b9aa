# Whether the tests can be built: they need GoogleTest, GMP's C++ interface, a Python 3
# interpreter and Node.js. With HJ_TESTS=AUTO a missing one leaves the tests out with a message
# naming its Debian package; with HJ_TESTS=ON it is an error; with HJ_TESTS=OFF nothing is looked for.
# Sets HJ_BUILD_TESTS.
set(HJ_BUILD_TESTS OFF)
string(TOUPPER "${HJ_TESTS}" _hj_tests)
if(_hj_tests STREQUAL "OFF" OR _hj_tests STREQUAL "NO" OR _hj_tests STREQUAL "FALSE"
   OR _hj_tests STREQUAL "0")
  return()
endif()

set(_hj_missing)
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  list(APPEND _hj_missing "GoogleTest (libgtest-dev)")
endif()
find_path(GMPXX_INCLUDE_DIR gmpxx.h)
find_library(GMP_LIBRARY gmp)
find_library(GMPXX_LIBRARY gmpxx)
if(NOT GMPXX_INCLUDE_DIR OR NOT GMP_LIBRARY OR NOT GMPXX_LIBRARY)
  list(APPEND _hj_missing "GMP (libgmp-dev)")
endif()
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND _hj_missing "Python 3 (python3)")
endif()
# The page's scripts are checked and tested with Node.js's own test runner, from version 18.
find_program(HJ_NODE NAMES node nodejs)
if(HJ_NODE)
  execute_process(COMMAND ${HJ_NODE} --version OUTPUT_VARIABLE _hj_node_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _hj_node_result)
  string(REGEX REPLACE "^v" "" _hj_node_version "${_hj_node_version}")
  if(NOT _hj_node_result EQUAL 0 OR _hj_node_version VERSION_LESS 18)
    set(HJ_NODE HJ_NODE-NOTFOUND)
  endif()
endif()
if(NOT HJ_NODE)
  list(APPEND _hj_missing "Node.js 18 or later (nodejs)")
endif()

if(_hj_missing)
  list(JOIN _hj_missing ", " _hj_missing_text)
  if(_hj_tests STREQUAL "AUTO")
    message(STATUS "Tests not built: missing ${_hj_missing_text}; the program is built alone")
    return()
  endif()
  message(FATAL_ERROR "HJ_TESTS=${HJ_TESTS} but the tests need ${_hj_missing_text}")
endif()
set(HJ_BUILD_TESTS ON)
