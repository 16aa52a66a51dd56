# The batch reader alone, without the pages it serves.
target_sources(LogBatchFuzz PRIVATE ${CMAKE_SOURCE_DIR}/pages/log/LumerixLogRec.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/DownloadBatch.cpp)
target_link_libraries(LogBatchFuzz PRIVATE foundation)
