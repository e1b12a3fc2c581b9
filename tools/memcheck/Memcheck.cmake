# valgrind's memcheck for the programs of the Linux build: KOVA_MEMCHECK is
# the command to put before a program (empty when valgrind is missing or the
# build has the sanitizers), KOVA_MEMCHECK_LOGS the folder of its logs.
# Any error, and any block definitely lost at exit, makes the program exit
# with 99 (no program of ours exits with it); the suppressions are for
# third-party libraries only (kova.supp says why each is there).
include_guard(GLOBAL)
set(KOVA_MEMCHECK "")
set(KOVA_MEMCHECK_LOGS ${CMAKE_BINARY_DIR}/memcheck)
if(KOVA_SANITIZE)
  return()
endif()
find_program(KOVA_VALGRIND valgrind)
if(NOT KOVA_VALGRIND)
  kova_bench_missing("The memcheck tests" "they need valgrind (tools/packages/base.txt)")
  return()
endif()
file(MAKE_DIRECTORY ${KOVA_MEMCHECK_LOGS})
set(KOVA_MEMCHECK ${KOVA_VALGRIND} --tool=memcheck --error-exitcode=99 --leak-check=full
  --show-leak-kinds=definite --errors-for-leak-kinds=definite --track-origins=yes --num-callers=30
  --suppressions=${CMAKE_CURRENT_LIST_DIR}/kova.supp)
