# The batch reader and the channel rules alone, without the pages they serve.
target_sources(TelemetryBatchFuzz PRIVATE
    ${CMAKE_SOURCE_DIR}/pages/telemetry/LumerixTelemetryRec.cpp
    ${CMAKE_SOURCE_DIR}/pages/telemetry/TelemetryAccumulator.cpp
    ${CMAKE_SOURCE_DIR}/pages/telemetry/TelemetryChannels.cpp
    ${CMAKE_SOURCE_DIR}/pages/shared/DownloadBatch.cpp)
target_link_libraries(TelemetryBatchFuzz PRIVATE console_soap Qt6::Gui)
