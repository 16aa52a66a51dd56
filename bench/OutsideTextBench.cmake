# Show and paint of every kind of widget given one word of a million characters.
target_link_libraries(OutsideTextBench PRIVATE ui platform_registry foundation Qt6::Widgets)
