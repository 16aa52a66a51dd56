# The portable tree's model without the rest of the pages; it reports through the console's
# session and the progress routines of ui.
target_sources(PortableTreeFuzz PRIVATE ${CMAKE_SOURCE_DIR}/pages/portable/TlxPortableModel.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/UploadFile.cpp ${CMAKE_SOURCE_DIR}/pages/shared/XmlFields.cpp)
target_link_libraries(PortableTreeFuzz PRIVATE console platform_vtree)
