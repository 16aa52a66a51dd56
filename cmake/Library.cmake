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

# lumerix_unity_build(TARGET [BY_FOLDER]): with LUMERIX_UNITY, TARGET's sources compile in
# batches of LUMERIX_UNITY_BATCH files (0: all in one), each batch one compile that reads the
# headers they share once: a layer's files spend most of their compile on Qt's and the layer's
# headers. With BY_FOLDER a batch holds files of one folder only (the page areas, whose pages name
# their file-local helpers alike), so that a file added to one folder moves no other folder's
# batches. A file whose file-local names another file of the library has too stays out of the
# batches (lumerix_skip_unity, in its folder's CMakeLists.txt); generated files (large on their
# own) stay out of them too. A build with LUMERIX_UNITY_BATCH=0 puts each library (each folder)
# in one batch, and so shows every such clash at once.
# Each batch is a source file in the build folder that includes its files by their paths from the
# source root, not by absolute paths as CMake's own unity build writes them: the compiler cache
# then finds a batch compiled in another clone of the sources too (scripts/test, CCACHE_BASEDIR).
# The batches are made once the calling folder's CMakeLists.txt has ended, so that the files it
# leaves out after the library's creation stay out.
function(lumerix_unity_build target)
    if(LUMERIX_UNITY)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL lumerix_unity_batches [[${target}]] ${ARGN})")
    endif()
endfunction()

function(lumerix_unity_batches target)
    cmake_parse_arguments(ARG "BY_FOLDER" "" "" ${ARGN})
    get_target_property(sources ${target} SOURCES)
    set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
    set(batch_names "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        endif()
        string(FIND ${source} ${CMAKE_BINARY_DIR}/ in_build)
        string(FIND ${source} ${CMAKE_SOURCE_DIR}/ in_sources)
        if(NOT in_build EQUAL -1 OR NOT in_sources EQUAL 0)
            continue()
        endif()
        get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
        if(skip)
            continue()
        endif()
        set(key all)
        if(ARG_BY_FOLDER)
            get_filename_component(folder ${source} DIRECTORY)
            get_filename_component(key ${folder} NAME)
        endif()
        if(NOT DEFINED count_${key})
            set(count_${key} 0)
        endif()
        set(batch ${key})
        if(LUMERIX_UNITY_BATCH GREATER 0)
            math(EXPR number "${count_${key}} / ${LUMERIX_UNITY_BATCH}")
            set(batch ${key}_${number})
        endif()
        math(EXPR count_${key} "${count_${key}} + 1")
        if(NOT batch IN_LIST batch_names)
            list(APPEND batch_names ${batch})
            set(text_${batch} "// The unity batch ${batch} of ${target} (cmake/Library.cmake).\n")
        endif()
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
        string(APPEND text_${batch} "#include \"${relative}\"\n")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    foreach(batch IN LISTS batch_names)
        set(file ${unity_dir}/unity_${batch}.cpp)
        set(old "")
        if(EXISTS ${file})
            file(READ ${file} old)
        endif()
        # Written only when it changed, so that a configure run rebuilds no batch in vain.
        if(NOT old STREQUAL text_${batch})
            file(WRITE ${file} "${text_${batch}}")
        endif()
        set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOMOC ON)
        target_sources(${target} PRIVATE ${file})
    endforeach()
    # g++ takes every file of a batch after its first for a header, and warns of a class there
    # with a member of a type in an unnamed namespace; in a source file that is no fault. The
    # tests compile the headers alone, where the warning still holds.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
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

# lumerix_add_tests(DIR LIBS... [ALONE FILE...]): every *Test.cpp in tests/DIR is one test, named
# DIR/<File>, that runs in a process of its own. With LUMERIX_UNITY the folder's files compile in
# batches of LUMERIX_UNITY_BATCH files, each batch one program (<dir>_tests_<n>) and one compile
# that reads the headers the files share (GoogleTest's, Qt's, the fixtures') once; a test runs its
# batch's program with --test-file=tests/DIR/<File>.cpp, which runs that file's tests only
# (tests/support/TestFileOption.h), so the tests of two files never share a process. A file named
# ALONE (one whose names clash with another file's of the folder, one that a script builds or that
# checks by its program's name) or with a main of its own is a program of its own, <dir>_<File>,
# as every file is without LUMERIX_UNITY. lumerix_test_program gives the program of a file, for the
# settings that file's tests need (a definition given to a batch program reaches all its files).
function(lumerix_add_tests dir)
    cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
    set(libraries ${ARG_UNPARSED_ARGUMENTS} test_support GTest::gtest GTest::gmock project_warnings)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*Test.cpp)
    string(REPLACE "/" "_" prefix ${dir})
    set(programs "")
    set(batched 0)
    foreach(test_file ${tests})
        get_filename_component(test_name ${test_file} NAME_WE)
        get_filename_component(file_name ${test_file} NAME)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${test_file})
        file(STRINGS ${test_file} own_main REGEX "^int main\\(")
        if(LUMERIX_UNITY AND NOT own_main AND NOT file_name IN_LIST ARG_ALONE)
            # The files of a batch in name order (GLOB sorts): a file added to the folder moves
            # only the batches after it.
            set(number 0)
            if(LUMERIX_UNITY_BATCH GREATER 0)
                math(EXPR number "${batched} / ${LUMERIX_UNITY_BATCH}")
            endif()
            math(EXPR batched "${batched} + 1")
            set(program ${prefix}_tests_${number})
            set(command ${program} --test-file=${relative})
        else()
            set(program ${prefix}_${test_name})
            set(command ${program})
        endif()
        if(TARGET ${program})
            target_sources(${program} PRIVATE ${test_file})
        else()
            add_executable(${program} ${test_file})
            target_link_libraries(${program} PRIVATE ${libraries})
            if(TARGET test_headers)
                lumerix_reuse_headers(${program} test_headers)
            endif()
            list(APPEND programs ${program})
        endif()
        set_property(GLOBAL PROPERTY lumerix_test_program_${prefix}_${test_name} ${program})
        add_test(NAME ${dir}/${test_name} COMMAND ${command})
        set_tests_properties(${dir}/${test_name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMERIX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endforeach()
    lumerix_test_times()
    # A batch program's files are one compile: one batch of the unity build, of any size (which
    # also keeps g++'s -Wsubobject-linkage, no fault in a batch, off for the batch programs only).
    set(LUMERIX_UNITY_BATCH 0)
    foreach(program IN LISTS programs)
        if(program MATCHES "_tests_[0-9]+$")
            lumerix_unity_batches(${program})
            lumerix_automoc_follows_files(${program})
        endif()
    endforeach()
endfunction()

# lumerix_test_times(): once the calling folder's CMakeLists.txt has ended, each test of the folder
# that tests/TestTimes.txt lists gets its time there as its COST, by which ctest -j starts the
# longest tests first: a run on few cores then does not end on one long test started last, which
# a build folder's first run would otherwise do (ctest orders by the times of the folder's earlier
# runs, Testing/Temporary/CTestCostData.txt, once it has them). A test the file does not list
# starts after those it lists. lumerix_add_tests calls it; a folder that adds tests otherwise
# calls it itself.
function(lumerix_test_times)
    get_directory_property(deferred lumerix_test_times_deferred)
    if(NOT deferred)
        set_directory_properties(PROPERTIES lumerix_test_times_deferred ON)
        cmake_language(DEFER CALL lumerix_apply_test_times)
    endif()
endfunction()

function(lumerix_apply_test_times)
    set(times_file ${CMAKE_SOURCE_DIR}/tests/TestTimes.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${times_file})
    file(STRINGS ${times_file} lines REGEX "^[^#]")
    get_directory_property(tests TESTS)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([^ ]+) ([0-9.]+)$" matched "${line}")
        if(matched AND CMAKE_MATCH_1 IN_LIST tests)
            set_tests_properties(${CMAKE_MATCH_1} PROPERTIES COST ${CMAKE_MATCH_2})
        endif()
    endforeach()
endfunction()

# lumerix_test_program(VAR TEST): sets VAR to the program that holds the tests of TEST, named as
# the program of a test file of its own (<dir with _>_<File>, lumerix_add_tests): that program, or
# the batch program the file compiles in; empty when no test file makes TEST. A definition, library
# or dependency that a file's tests need goes to that program.
function(lumerix_test_program var test)
    get_property(program GLOBAL PROPERTY lumerix_test_program_${test})
    set(${var} ${program} PARENT_SCOPE)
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

# lumerix_library_headers(LAYER...): with LUMERIX_PCH, in the Debug builds (the tests' builds),
# the standard library's and QtCore's headers that most of the libraries' sources include are
# precompiled once, by the target library_headers, and every library of the LAYERs' folders
# compiles with them; none of the project's own headers is among them, so that a change of one
# rebuilds no more than before. Call it once all the layers are added. g++ takes a precompiled
# header only where each macro defined when it was made is defined alike: library_headers has the
# definitions that every library has (QtCore's) and no more; a library that cannot use it warns
# (-Winvalid-pch), which fails the build (-Werror). QtGui's headers stay out: they declare X11's
# Display at file scope, which a local of that name in a library without them would shadow. Only
# the libraries that link QtCore take them: the program's build time, a library of plain C++, has
# neither QtCore's folders nor its compile options (-fPIC among them).
function(lumerix_library_headers)
    if(NOT LUMERIX_PCH OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/LibraryHeaders.cpp)
    file(CONFIGURE OUTPUT ${source}
        CONTENT "// The precompiled headers of the libraries (cmake/Library.cmake).\n")
    add_library(library_headers OBJECT ${source})
    set_target_properties(library_headers PROPERTIES AUTOMOC OFF)
    target_link_libraries(library_headers PRIVATE Qt6::Core project_warnings)
    target_precompile_headers(library_headers PRIVATE
        <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <memory> <mutex>
        <optional> <stdexcept> <utility> <vector>
        <QByteArray> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QPointer> <QString>
        <QStringList>)
    foreach(layer ${ARGN})
        if(EXISTS ${CMAKE_SOURCE_DIR}/${layer}/CMakeLists.txt)
            lumerix_folder_libraries(libraries ${CMAKE_SOURCE_DIR}/${layer} STATIC_LIBRARY
                SHARED_LIBRARY)
            foreach(library IN LISTS libraries)
                lumerix_linked_targets(${library} linked)
                if("Qt6::Core" IN_LIST linked)
                    lumerix_reuse_headers(${library} library_headers)
                endif()
            endforeach()
        endif()
    endforeach()
endfunction()

# lumerix_linked_targets(TARGET OUT): the targets that TARGET links, itself among them, directly
# or through the others; of an imported target (Qt's own) only what its users link.
function(lumerix_linked_targets target out)
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(imported ${current} IMPORTED)
        set(direct "")
        if(NOT imported)
            get_target_property(direct ${current} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        foreach(item IN LISTS direct interface)
            if(item AND NOT item MATCHES "^\\$<" AND NOT item MATCHES "-NOTFOUND$")
                list(APPEND queue ${item})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# lumerix_folder_libraries(OUT DIR TYPE...): the libraries of the TYPEs (STATIC_LIBRARY,
# SHARED_LIBRARY) made in DIR and below.
function(lumerix_folder_libraries out dir)
    set(found "")
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type IN_LIST ARGN)
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        lumerix_folder_libraries(below ${child} ${ARGN})
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# lumerix_reuse_headers(TARGET HEADERS): TARGET compiles with the precompiled headers of the
# target HEADERS, but for its moc sources (Qt's meta code generator's mocs_compilation.cpp, most
# often empty), which would spend seconds on loading the headers that they do not need.
function(lumerix_reuse_headers target headers)
    target_precompile_headers(${target} REUSE_FROM ${headers})
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
