include(GoogleTest)

# One-call declarations of the project's libraries, programs and tests, so that
# every folder gets the same warnings, defines and test time-outs.

set(ORBELIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
    -Woverloaded-virtual -Wno-missing-field-initializers)

function(orbelin_apply_defaults target)
  target_compile_options(${target} PRIVATE ${ORBELIN_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# orbelin_add_library(name SOURCES ... [DEPS ...] [PUBLIC_INCLUDE dir])
# A static library; the project root is on its include path, so headers are
# included as "core/sqltext.h", "fb/connection.h" ...
function(orbelin_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  orbelin_apply_defaults(${name})
endfunction()

# orbelin_add_executable(name SOURCES ... [DEPS ...])
function(orbelin_add_executable name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  orbelin_apply_defaults(${name})
endfunction()

# orbelin_add_test(name SOURCES ... [DEPS ...] [TIMEOUT s] [LABELS ...] [NO_MAIN])
# A GoogleTest program registered with CTest test by test. Tests run with the
# offscreen Qt platform (testsupport's SourceDir() finds the source tree). The default main() makes a QCoreApplication; GUI tests
# pass NO_MAIN and link a main that makes a QApplication.
function(orbelin_add_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orbelin_testsupport GTest::gtest)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE orbelin_testmain)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  orbelin_apply_defaults(${name})
  if(NOT ARG_LABELS)
    set(ARG_LABELS ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
