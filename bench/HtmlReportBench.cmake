target_link_libraries(HtmlReportBench PRIVATE ui Qt6::Widgets Qt6::PrintSupport)
