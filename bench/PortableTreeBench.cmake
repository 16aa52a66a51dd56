target_link_libraries(PortableTreeBench PRIVATE pages ui platform_vtree foundation Qt6::Widgets)
