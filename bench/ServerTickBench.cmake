# Talks to the loopback test server, which is built with the tests or, without them, for the
# benchmark alone; the statistics tree is the server page's.
if(NOT TARGET test_server)
    if(NOT CPPHTTPLIB_FOUND)
        set_target_properties(ServerTickBench PROPERTIES EXCLUDE_FROM_ALL TRUE)
        return()
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/server ${CMAKE_BINARY_DIR}/bench/test_server)
endif()
target_link_libraries(ServerTickBench PRIVATE pages test_server console_soap platform_soap ui foundation)
