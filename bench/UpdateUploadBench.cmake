# Uploads into the loopback test server, which is built with the tests or, without them, for the
# benchmark alone; the floor posts with libcurl to a bare cpp-httplib receiver.
if(NOT TARGET test_server)
    if(NOT CPPHTTPLIB_FOUND)
        set_target_properties(UpdateUploadBench PROPERTIES EXCLUDE_FROM_ALL TRUE)
        return()
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/server ${CMAKE_BINARY_DIR}/bench/test_server)
endif()
target_link_libraries(UpdateUploadBench PRIVATE pages test_server console platform_registry
    CURL::libcurl ZLIB::ZLIB PkgConfig::CPPHTTPLIB foundation)
