# libFuzzer target for the T-SQL parser, its writers and the guard for client text.
set(yc_tsql_dir ${PROJECT_SOURCE_DIR}/src/appserver/tsql)
yc_add_fuzzer(fuzz_tsql SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tsql/fuzz_tsql.cpp
  ${yc_tsql_dir}/Ast.cpp
  ${yc_tsql_dir}/Lexer.cpp
  ${yc_tsql_dir}/Functions.cpp
  ${yc_tsql_dir}/Parser.cpp
  ${yc_tsql_dir}/Writer.cpp
  ${yc_tsql_dir}/Guard.cpp)
