# The portable page's download tree alone (TlxPortableTree.cpp), without the rest of the pages and
# without the console and ui libraries, which the rest of the page's model calls.
target_sources(PortableTreeFuzz PRIVATE ${CMAKE_SOURCE_DIR}/pages/portable/TlxPortableTree.cpp)
target_link_libraries(PortableTreeFuzz PRIVATE console_soap platform_vtree)
