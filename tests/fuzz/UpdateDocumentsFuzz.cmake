# The update documents' readers alone, without the pages they serve.
target_sources(UpdateDocumentsFuzz PRIVATE ${CMAKE_SOURCE_DIR}/pages/update/UpdateCodecs.cpp
    ${CMAKE_SOURCE_DIR}/pages/update/UpdateTypes.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/ReplicationCommonCfg.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/XmlFields.cpp)
target_link_libraries(UpdateDocumentsFuzz PRIVATE console_soap)
