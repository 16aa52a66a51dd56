# The batch reader alone, without the pages it serves (its answer checks live with the SOAP types).
target_sources(LogBatchFuzz PRIVATE ${CMAKE_SOURCE_DIR}/pages/log/LumerixLogRec.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/DownloadBatch.cpp)
target_link_libraries(LogBatchFuzz PRIVATE console_soap)
