# The page against the loopback test server, which is built with the tests or, without them, for
# the benchmark alone.
if(NOT TARGET test_server)
    if(NOT CPPHTTPLIB_FOUND)
        set_target_properties(SyncTickBench PROPERTIES EXCLUDE_FROM_ALL TRUE)
        return()
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/server ${CMAKE_BINARY_DIR}/bench/test_server)
endif()
target_link_libraries(SyncTickBench PRIVATE pages console data_nexus test_server ui Qt6::Widgets)
