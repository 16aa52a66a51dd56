# The main window against the loopback test server.
lumerix_bench_with_test_server(WindowWorkBench pages console console_soap ui Qt6::Widgets)
