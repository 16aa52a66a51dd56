# The pages against the loopback test server.
lumerix_bench_with_test_server(ListLoadBench pages console data_nexus ui Qt6::Widgets)
