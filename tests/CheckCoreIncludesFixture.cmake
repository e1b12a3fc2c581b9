# The include check run on the small tree tests/data/core-includes must fail
# and report exactly these includes: each forbidden one with file and line,
# none of the allowed ones.
#
#   cmake -DCHECK=<CheckCoreIncludes.cmake> -DFIXTURE=<tree> -P CheckCoreIncludesFixture.cmake
set(expected
  "layers/Posix.cpp:3: <unistd.h> is not a header of the C++ standard library"
  "crypto/Loader.cpp:4: <dlfcn.h> is not a header of the C++ standard library"
  "crypto/Loader.cpp:5: \"layers/Text.h\" is outside what crypto/ may include (crypto)"
  "crypto/Loader.cpp:6: \"kova_settings.h\" is outside what crypto/ may include (crypto)"
  "engine/Engine.cpp:4: <winbase.h> is not a header of the C++ standard library"
  "engine/Engine.cpp:6: <stdio.h> is not a header of the C++ standard library"
  "engine/Engine.cpp:7: \"card/CardReading.h\" is outside what engine/ may include (layers crypto engine kova_settings.h)"
  "engine/extra/Deeper.h: the folder engine/extra has no include rule"
  "pcsc/Transmit.cpp:3: \"dialogs/ReaderDialog.h\" is outside what pcsc/ may include (layers crypto engine card/wire pcsc)"
  "dialogs/Dialog.h:4: \"card/Pin.h\" is outside what dialogs/ may include (layers crypto engine card/wire dialogs)"
  "dialogs/Dialog.h:5: \"tac/Reinsert.h\" is outside what dialogs/ may include (layers crypto engine card/wire dialogs)"
  "dialogs/Dialog.h:6: \"pcsc/Transmit.h\" is outside what dialogs/ may include (layers crypto engine card/wire dialogs)"
  "card/Pin.cpp:3: \"tac/InputText.h\" is outside what card/ may include (layers crypto engine pcsc card/wire card dialogs)"
  "card/wire/Wire.h:5: \"engine/CardEngine.h\" is outside what card/wire/ may include (layers crypto card/wire)"
  "tac/Everything.cpp:9: \"platform/memory/InMemoryCardLayer.h\" is outside what tac/ may include (layers crypto engine pcsc card/wire card dialogs tac kova_settings.h)"
  "tac/Everything.cpp:10: \"Text.h\" is outside what tac/ may include (layers crypto engine pcsc card/wire card dialogs tac kova_settings.h)"
  "tac/Everything.cpp:11: #include KOVA_HEADER: an include of neither <header> nor \"folder/header\""
  "tac/Everything.cpp:12: <windows.h> is not a header of the C++ standard library")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with forbidden includes:\n${output}")
endif()

# The reported lines are those that start with a fixture file's path.
string(REPLACE ";" "," output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(reported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(layers|crypto|engine|pcsc|dialogs|card|tac)/")
    list(APPEND reported "${line}")
  endif()
endforeach()
if(NOT reported STREQUAL expected)
  string(REPLACE ";" "\n" reported "${reported}")
  string(REPLACE ";" "\n" expected "${expected}")
  message(FATAL_ERROR "the check reported\n${reported}\n\ninstead of\n${expected}")
endif()
message(STATUS "the check fails the fixture tree on each forbidden include and on none other")
