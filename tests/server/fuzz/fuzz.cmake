# The service's decoder fuzzer (decoders_fuzzer.cpp), included by the root CMakeLists.txt when
# WORDLARK_FUZZ is on: clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, on the
# decoders' own sources only. tests/server/fuzz/run.sh configures it (CMAKE_CXX_COMPILER=clang++) and runs it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "WORDLARK_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
set(FUZZ_SRC ${CMAKE_SOURCE_DIR}/server/src)
add_executable(decoders_fuzzer
  ${CMAKE_SOURCE_DIR}/tests/server/fuzz/decoders_fuzzer.cpp
  ${FUZZ_SRC}/http/request_framing.cpp
  ${FUZZ_SRC}/protocol/form_decoder.cpp
  ${FUZZ_SRC}/protocol/base64.cpp
  ${FUZZ_SRC}/protocol/utf8_text.cpp
  ${FUZZ_SRC}/protocol/player_fields.cpp
  ${FUZZ_SRC}/protocol/jpeg_check.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/support/test_encoding.cpp)
target_include_directories(decoders_fuzzer PRIVATE ${FUZZ_SRC} ${CMAKE_SOURCE_DIR}/tests/server)
target_compile_definitions(decoders_fuzzer PRIVATE BOOST_BEAST_USE_STD_STRING_VIEW)
target_compile_options(decoders_fuzzer PRIVATE -O1 -g -Wall -Wextra -Werror
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(decoders_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
