# The link check of a static build (Release): one program, lumerix-link-check, that takes in every
# object of every static library of the tree (--whole-archive), so that a symbol defined twice
# among the libraries fails its link, wherever the two definitions lie and whichever program would
# link them. The programs of the build pull in only the objects they need, and so find such a
# symbol only when both objects happen to be needed; the check does not depend on that, and so the
# Release build of scripts/test needs no more than the programs it runs and this check.
# ui_test_support holds nothing but the widget tests' main; the check's main is the one of
# test_support (TestMain.cpp). The program is linked, never run.

# lumerix_static_libraries(OUT [DIR]): the static libraries of this source tree, from DIR (the
# source root) down.
function(lumerix_static_libraries out)
    set(dir ${CMAKE_SOURCE_DIR})
    if(ARGC GREATER 1)
        set(dir ${ARGV1})
    endif()
    lumerix_folder_libraries(found ${dir} STATIC_LIBRARY)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

if(LUMERIX_LIBRARY_TYPE STREQUAL "STATIC" AND TARGET test_support)
    lumerix_static_libraries(static_libraries)
    list(REMOVE_ITEM static_libraries ui_test_support)
    set(whole "")
    foreach(library IN LISTS static_libraries)
        list(APPEND whole $<TARGET_FILE:${library}>)
    endforeach()
    set(link_check_source ${CMAKE_BINARY_DIR}/LinkCheck.cpp)
    file(CONFIGURE OUTPUT ${link_check_source}
        CONTENT "// The link check's objects are those of the libraries (cmake/LinkCheck.cmake).\n")
    add_executable(lumerix-link-check ${link_check_source})
    set_target_properties(lumerix-link-check PROPERTIES AUTOMOC OFF)
    target_link_options(lumerix-link-check PRIVATE
        LINKER:--whole-archive ${whole} LINKER:--no-whole-archive)
    target_link_libraries(lumerix-link-check PRIVATE ${static_libraries} project_warnings)
endif()
