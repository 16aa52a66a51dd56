# The XML model against QDomDocument and pugixml on the same bytes.
find_package(Qt6 COMPONENTS Xml REQUIRED)
find_package(pugixml REQUIRED)
target_link_libraries(XmlBench PRIVATE foundation Qt6::Xml pugixml::pugixml)
