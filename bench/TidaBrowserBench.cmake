target_link_libraries(TidaBrowserBench PRIVATE ui data_nexus platform_nexus SQLite::SQLite3)
