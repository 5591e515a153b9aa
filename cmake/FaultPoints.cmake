# hj_add_fault_variant(target): a library ${target}_faults built from the same sources as the
# static library `target`, with the same libraries and definitions, and its fault points on
# (faultpoint/fault_point.h), for the tests that deliver a signal at one of them. The program
# links `target`, where the places are nothing.
function(hj_add_fault_variant target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  list(TRANSFORM sources PREPEND ${folder}/ REGEX "^[^/]")
  add_library(${target}_faults STATIC ${sources})
  foreach(property LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(values ${target} ${property})
    if(values)
      set_property(TARGET ${target}_faults PROPERTY ${property} ${values})
    endif()
  endforeach()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    set_property(TARGET ${target}_faults PROPERTY INTERFACE_LINK_LIBRARIES ${interface})
  endif()
  target_link_libraries(${target}_faults PUBLIC hj_faultpoint)
endfunction()
