# PROJ (a test-only dependency) is the reference; without it only our own conversion is measured.
target_link_libraries(Wgs84Bench PRIVATE gis_base)
find_package(PROJ QUIET)
if(PROJ_FOUND)
    target_link_libraries(Wgs84Bench PRIVATE PROJ::proj)
    target_compile_definitions(Wgs84Bench PRIVATE LUMERIX_HAVE_PROJ)
endif()
