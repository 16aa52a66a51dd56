# The picture kinds, the pictures and their metadata alone, without the rest of ui.
target_sources(PictureFuzz PRIVATE ${CMAKE_SOURCE_DIR}/ui/pictures/GdiPicture.cpp
    ${CMAKE_SOURCE_DIR}/ui/pictures/ImgMetaData.cpp ${CMAKE_SOURCE_DIR}/ui/pictures/PictureTypes.cpp)
target_link_libraries(PictureFuzz PRIVATE foundation gis_base Qt6::Gui PkgConfig::EXIV2
    PkgConfig::TURBOJPEG)
