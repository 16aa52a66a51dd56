# The mini-HTML renderer on a real painter, against QTextLayout laying out the same plain text.
target_link_libraries(HtmlTextBench PRIVATE ui Qt6::Widgets)
