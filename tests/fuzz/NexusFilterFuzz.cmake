# libFuzzer target of the engine's filter dialect (clang only). The parser's sources are compiled
# into the target so that libFuzzer sees their coverage.
if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    add_executable(NexusFilterFuzz
        ${CMAKE_CURRENT_LIST_DIR}/NexusFilterFuzz.cpp
        ${CMAKE_SOURCE_DIR}/platform/nexus/NxFilter.cpp
        ${CMAKE_SOURCE_DIR}/platform/nexus/NxDictionary.cpp
        ${CMAKE_SOURCE_DIR}/platform/nexus/NxResult.cpp)
    target_include_directories(NexusFilterFuzz PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(NexusFilterFuzz PRIVATE -fsanitize=fuzzer,address)
    target_link_options(NexusFilterFuzz PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(NexusFilterFuzz PRIVATE Qt6::Core SQLite::SQLite3 ICU::uc ICU::i18n
        project_warnings)
endif()
