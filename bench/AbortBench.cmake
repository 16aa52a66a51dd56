# Talks to the loopback test server.
lumerix_bench_with_test_server(AbortBench console_soap platform_soap foundation)
