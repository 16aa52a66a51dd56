# The replication state's readers alone, without the pages they serve.
target_sources(ReplicationStateFuzz PRIVATE ${CMAKE_SOURCE_DIR}/pages/shared/ReplicationPoll.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/ReplicationCommonCfg.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/XmlFields.cpp ${CMAKE_SOURCE_DIR}/pages/sync/SyncCodecs.cpp
    ${CMAKE_SOURCE_DIR}/pages/sync/SyncTableListFile.cpp ${CMAKE_SOURCE_DIR}/pages/sync/SyncTypes.cpp)
target_link_libraries(ReplicationStateFuzz PRIVATE console_soap)
