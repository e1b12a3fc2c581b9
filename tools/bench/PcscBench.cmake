# The PC/SC bench as a CTest fixture: `kova_add_pcsc_bench(FIXTURE DIR)` adds
# the tests that bring it up and down; a test that needs it sets
# FIXTURES_REQUIRED FIXTURE and reads DIR/bench.env (KOVA_BENCH_DIR).
set(KOVA_PCSC_BENCH_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/pcsc-bench)

function(kova_add_pcsc_bench fixture dir)
  add_test(NAME ${fixture}_up
    COMMAND ${KOVA_PCSC_BENCH_SCRIPT} up ${dir} --emulator $<TARGET_FILE:fisc-emulator>)
  add_test(NAME ${fixture}_down COMMAND ${KOVA_PCSC_BENCH_SCRIPT} down ${dir})
  set_tests_properties(${fixture}_up PROPERTIES FIXTURES_SETUP ${fixture} LABELS integration
    RESOURCE_LOCK ${fixture} TIMEOUT 60)
  set_tests_properties(${fixture}_down PROPERTIES FIXTURES_CLEANUP ${fixture} LABELS integration
    RESOURCE_LOCK ${fixture} TIMEOUT 60)
endfunction()
