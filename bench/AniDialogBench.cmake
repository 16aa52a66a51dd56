# The message dialog's layout for the largest message it shows.
target_link_libraries(AniDialogBench PRIVATE ui Qt6::Widgets)
