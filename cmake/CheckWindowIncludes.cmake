# cmake -DSOURCE_DIR=... -DFOLDERS="a;b" -P CheckWindowIncludes.cmake
# Fails when a source file of a window folder includes the Firebird layer
# (fb/...) or the Firebird client headers directly.
set(bad "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](fb/|firebird/|ibase\\.h)")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
      list(APPEND bad "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "windows must reach the database through the data layer, not include it:\n  ${text}")
endif()
message(STATUS "no window includes the database layer")
