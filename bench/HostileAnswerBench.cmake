# The console's call path against a hostile server of its own (a child process).
target_link_libraries(HostileAnswerBench PRIVATE console_soap platform_soap foundation Qt6::Core)
