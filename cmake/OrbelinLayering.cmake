# The layering rules, checked on every configure and by a test:
# - the libraries below the windows never link Qt Widgets (they build and run
#   without a display, for the command-line tool and the tests);
# - the windows never include the Firebird layer: they reach the database
#   through the data layer and the models (the test layering_check).

set(ORBELIN_NON_GUI_LIBRARIES
  orbelin_core orbelin_fb orbelin_db orbelin_store orbelin_protocol orbelin_documents orbelin_sync
  orbelin_models orbelin_reports)
set(ORBELIN_WINDOW_FOLDERS accounts catalogue orders overviews preview offline online shell)

function(orbelin_link_closure target out)
  set(seen "${${out}}")
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${lib})
      if(TARGET ${lib})
        orbelin_link_closure(${lib} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

foreach(lib IN LISTS ORBELIN_NON_GUI_LIBRARIES)
  set(closure "")
  orbelin_link_closure(${lib} closure)
  foreach(forbidden Qt6::Widgets Qt6::PrintSupport)
    if(forbidden IN_LIST closure)
      message(FATAL_ERROR "${lib} links ${forbidden}: the libraries below the windows must build without widgets")
    endif()
  endforeach()
endforeach()

add_test(NAME layering_check
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} "-DFOLDERS=${ORBELIN_WINDOW_FOLDERS}"
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowIncludes.cmake)
