# A test bench or benchmark whose tools are missing: switched off with a
# note, or, with KOVA_REQUIRE_ALL_BENCHES (./run test sets it), a configure
# error, so that no suite goes missing unnoticed.
option(KOVA_REQUIRE_ALL_BENCHES "A bench or benchmark whose tools are missing is a configure error" OFF)

function(kova_bench_missing bench why)
  if(KOVA_REQUIRE_ALL_BENCHES)
    message(FATAL_ERROR "${bench} cannot be built: ${why} (KOVA_REQUIRE_ALL_BENCHES is on)")
  endif()
  message(STATUS "${bench} off: ${why}")
endfunction()
