target_link_libraries(PictureFuzz PRIVATE ui)
