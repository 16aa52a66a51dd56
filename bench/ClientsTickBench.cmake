# Talks to the loopback test server in process, which is built with the tests or, without them,
# for the benchmarks alone.
if(NOT TARGET test_server)
    if(NOT CPPHTTPLIB_FOUND)
        set_target_properties(ClientsTickBench PROPERTIES EXCLUDE_FROM_ALL TRUE)
        return()
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/server ${CMAKE_BINARY_DIR}/bench/test_server)
endif()
target_link_libraries(ClientsTickBench PRIVATE pages test_server)
