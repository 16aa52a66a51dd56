# Uploads into the loopback test server; the floor posts with libcurl to a bare cpp-httplib
# receiver.
lumerix_bench_with_test_server(UpdateUploadBench pages console platform_registry
    CURL::libcurl ZLIB::ZLIB PkgConfig::CPPHTTPLIB foundation)
