# "Přidat" in the synchronisation tables dialog against adding the rows to a bare tree.
target_link_libraries(SyncTablesAddBench PRIVATE pages ui platform_vtree platform_registry foundation Qt6::Widgets)
