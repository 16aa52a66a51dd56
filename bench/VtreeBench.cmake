target_link_libraries(VtreeBench PRIVATE platform_vtree Qt6::Widgets)
