# Node.js, found once for the page's build (it packs the engine's module) and for the tests (they
# run the page's scripts with its own test runner): version 18 or later. Sets HJ_NODE, not found
# when there is none or it is older.
include_guard(GLOBAL)
find_program(HJ_NODE NAMES node nodejs)
if(HJ_NODE)
  execute_process(COMMAND ${HJ_NODE} --version OUTPUT_VARIABLE _hj_node_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _hj_node_result)
  string(REGEX REPLACE "^v" "" _hj_node_version "${_hj_node_version}")
  if(NOT _hj_node_result EQUAL 0 OR _hj_node_version VERSION_LESS 18)
    message(STATUS "${HJ_NODE} is not Node.js 18 or later (${_hj_node_version})")
    set(HJ_NODE HJ_NODE-NOTFOUND)
  endif()
endif()
