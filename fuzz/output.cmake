# libFuzzer target for the workbook reader: the package of an .xlsx file chosen by the user.
find_package(PkgConfig REQUIRED)
pkg_check_modules(YC_FUZZ_OUTPUT_DEPS IMPORTED_TARGET libzip pugixml freexl)
if(YC_FUZZ_OUTPUT_DEPS_FOUND)
  yc_add_fuzzer(fuzz_output_sheet SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/output/fuzz_sheet.cpp
    ${PROJECT_SOURCE_DIR}/src/output/SheetReader.cpp
    ${PROJECT_SOURCE_DIR}/src/output/XlsxParts.cpp
    ${PROJECT_SOURCE_DIR}/src/output/ZipArchive.cpp
    ${PROJECT_SOURCE_DIR}/src/output/Progress.cpp
    ${PROJECT_SOURCE_DIR}/src/metadata/Language.cpp
    LIBS yc_fuzz_core_objects ${yc_fuzz_codec_libs} PkgConfig::YC_FUZZ_OUTPUT_DEPS)
endif()
