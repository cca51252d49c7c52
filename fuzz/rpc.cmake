# libFuzzer target for the frame and value decoders: the first bytes every server connection reads.
yc_add_fuzzer(fuzz_rpc SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rpc/fuzz_frame.cpp
  ${PROJECT_SOURCE_DIR}/src/rpc/Frame.cpp
  ${PROJECT_SOURCE_DIR}/src/rpc/WireValue.cpp
  ${PROJECT_SOURCE_DIR}/src/core/Currency.cpp
  LIBS ZLIB::ZLIB)
