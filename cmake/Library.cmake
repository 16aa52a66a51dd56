# Debug builds (the tests' builds) link the layers as shared libraries: each of the many test
# programs then holds only its own code instead of a copy of every layer, which keeps a test build
# small on disk and quick to link. Other builds (the program's Release) link them statically.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(LUMERIX_LIBRARY_TYPE SHARED)
else()
    set(LUMERIX_LIBRARY_TYPE STATIC)
endif()

# lumerix_add_library(NAME [SUBFOLDERS] [DEPS ...]): one library (LUMERIX_LIBRARY_TYPE) from the
# sources of one folder, and with SUBFOLDERS also of its immediate sub-folders (ui/ keeps its features in
# sub-folders of one library). Includes name the folder from the source root ("foundation/Log.h").
function(lumerix_add_library name)
    cmake_parse_arguments(ARG "SUBFOLDERS" "" "DEPS" ${ARGN})
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*)
    if(ARG_SUBFOLDERS)
        list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/*/*)
    endif()
    list(TRANSFORM patterns APPEND .cpp OUTPUT_VARIABLE source_patterns)
    list(TRANSFORM patterns APPEND .h OUTPUT_VARIABLE header_patterns)
    file(GLOB sources CONFIGURE_DEPENDS ${source_patterns})
    file(GLOB headers CONFIGURE_DEPENDS ${header_patterns})
    add_library(${name} ${LUMERIX_LIBRARY_TYPE} ${sources} ${headers})
    # No "<name>_EXPORTS" definition: a layer compiles alike as a static and as a shared library,
    # so that both builds share the compiler cache.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE project_warnings)
    lumerix_unity_build(${name})
    lumerix_automoc_follows_files(${name})
endfunction()

# lumerix_unity_build(TARGET): with LUMERIX_UNITY, TARGET's sources compile in batches of
# LUMERIX_UNITY_BATCH files (0: all in one), each batch one compile that reads the headers they
# share once: a layer's files spend most of their compile on Qt's and the layer's headers. A file
# whose file-local names another file of the library has too stays out of the batches
# (lumerix_skip_unity, in its folder's CMakeLists.txt); generated files (large on their own) stay
# out of them too. A build with LUMERIX_UNITY_BATCH=0 puts each library (each page area) in one
# batch, and so shows every such clash at once.
function(lumerix_unity_build target)
    if(LUMERIX_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${LUMERIX_UNITY_BATCH})
        # g++ takes every file of a batch after its first for a header, and warns of a class there
        # with a member of a type in an unnamed namespace; in a source file that is no fault. The
        # tests compile the headers alone, where the warning still holds.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# lumerix_automoc_follows_files(TARGET): call once the target has all its files. Qt's meta code
# generator of a target notices a header that a later configure run adds to an existing target
# only when its stamp is gone: the configure run that finds a changed file list removes it.
function(lumerix_automoc_follows_files target)
    get_target_property(files ${target} SOURCES)
    list(JOIN files "\n" text)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
    set(old "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${list_file} "${text}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# lumerix_add_tests(DIR LIBS ...): every *Test.cpp in tests/DIR becomes one test program and one test.
function(lumerix_add_tests dir)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*Test.cpp)
    string(REPLACE "/" "_" prefix ${dir})
    foreach(test_file ${tests})
        get_filename_component(test_name ${test_file} NAME_WE)
        set(target ${prefix}_${test_name})
        add_executable(${target} ${test_file})
        target_link_libraries(${target} PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock
            project_warnings)
        add_test(NAME ${dir}/${test_name} COMMAND ${target})
        set_tests_properties(${dir}/${test_name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMERIX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endforeach()
endfunction()

# lumerix_add_subfolders(): adds every immediate subfolder that has a CMakeLists.txt, in name order.
function(lumerix_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# lumerix_skip_unity(TARGET FILE...): FILEs of the calling folder, sources of TARGET, stay out of
# the unity build's batches: each has a file-local name that another file of TARGET has too.
function(lumerix_skip_unity target)
    foreach(file IN LISTS ARGN)
        set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()
