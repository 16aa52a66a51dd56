# Talks to the loopback test server, which is built with the tests.
if(NOT TARGET test_server)
    set_target_properties(SoapBench PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
endif()
target_link_libraries(SoapBench PRIVATE test_server console_soap platform_soap foundation)
