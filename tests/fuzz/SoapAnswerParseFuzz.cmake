target_link_libraries(SoapAnswerParseFuzz PRIVATE platform_soap Qt6::Core)
