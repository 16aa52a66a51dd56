# The settings file read through the registry against stat, QSettings and the whole-file write.
target_link_libraries(RegistryBench PRIVATE platform_registry)
