# cmake -DFUZZER=... -DWORK=... -DCORPUS=... -DSECONDS=... -P runfuzzer.cmake
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10
          -artifact_prefix=${WORK}/ -print_final_stats=1 ${WORK}/corpus ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer found a problem (exit ${result}); its input is in ${WORK}")
endif()
