# libFuzzer targets for the decoders of untrusted bytes: data packets, the wire wrapper, cache files, filter texts.
set(yc_core_fuzz_sources
  ${PROJECT_SOURCE_DIR}/src/core/Currency.cpp
  ${PROJECT_SOURCE_DIR}/src/core/FieldKind.cpp
  ${PROJECT_SOURCE_DIR}/src/core/Value.cpp
  ${PROJECT_SOURCE_DIR}/src/core/Field.cpp
  ${PROJECT_SOURCE_DIR}/src/core/FieldText.cpp
  ${PROJECT_SOURCE_DIR}/src/core/DataSet.cpp
  ${PROJECT_SOURCE_DIR}/src/core/DataSetCellStore.cpp
  ${PROJECT_SOURCE_DIR}/src/core/DataSetFilter.cpp
  ${PROJECT_SOURCE_DIR}/src/core/DataSetPacket.cpp
  ${PROJECT_SOURCE_DIR}/src/core/Packet.cpp)
yc_add_fuzz_objects(yc_fuzz_core_objects SOURCES ${yc_core_fuzz_sources})
# The packet codecs: libdeflate beside zlib when the build has it, so that the fuzzers compare both.
set(yc_fuzz_codec_libs ZLIB::ZLIB)
if(LIBDEFLATE_FOUND)
  target_compile_definitions(yc_fuzz_core_objects PRIVATE YC_HAVE_LIBDEFLATE)
  list(APPEND yc_fuzz_codec_libs PkgConfig::LIBDEFLATE)
endif()

yc_add_fuzzer(fuzz_core_packet SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/fuzz_packet.cpp LIBS yc_fuzz_core_objects ${yc_fuzz_codec_libs})
yc_add_fuzzer(fuzz_core_stored_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/fuzz_stored_rows.cpp LIBS yc_fuzz_core_objects ${yc_fuzz_codec_libs})
yc_add_fuzzer(fuzz_core_unwrap SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/fuzz_unwrap.cpp ${PROJECT_SOURCE_DIR}/src/core/Packet.cpp LIBS ${yc_fuzz_codec_libs})
if(LIBDEFLATE_FOUND)
  target_compile_definitions(fuzz_core_unwrap PRIVATE YC_HAVE_LIBDEFLATE)
endif()
yc_add_fuzzer(fuzz_core_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/fuzz_file.cpp LIBS yc_fuzz_core_objects ${yc_fuzz_codec_libs})
yc_add_fuzzer(fuzz_core_filter SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/fuzz_filter.cpp LIBS yc_fuzz_core_objects ${yc_fuzz_codec_libs})
