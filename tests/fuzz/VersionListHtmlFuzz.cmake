# The version list's HTML alone, without the pages it serves.
target_sources(VersionListHtmlFuzz PRIVATE ${CMAKE_SOURCE_DIR}/pages/about/VersionListHtml.cpp)
target_link_libraries(VersionListHtmlFuzz PRIVATE foundation)
