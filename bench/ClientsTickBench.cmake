# Talks to the loopback test server in process.
lumerix_bench_with_test_server(ClientsTickBench pages)
