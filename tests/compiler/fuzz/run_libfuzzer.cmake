# Runs the libFuzzer binary for a fixed number of inputs from the seeds.
# libFuzzer writes the inputs it finds into its first corpus directory, so
# that is a fresh directory of the build tree, never the seeds.
#   -DFUZZER=... -DWORK=... -DSEEDS=dir;dir -DDICT=... -DRUNS=N
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -dict=${DICT} -timeout=30 -rss_limit_mb=2048
    -max_len=65536 -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "compile fuzz: libFuzzer ended with ${result}; the failing input is in ${WORK}")
endif()
