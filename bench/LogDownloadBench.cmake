target_link_libraries(LogDownloadBench PRIVATE pages data_nexus platform_nexus test_server SQLite::SQLite3)
