# Talks to the loopback test server; the statistics tree is the server page's.
lumerix_bench_with_test_server(ServerTickBench pages console_soap platform_soap ui foundation)
