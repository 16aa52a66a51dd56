# ccache when present; the program version as a generated header.
find_program(LUMERIX_CCACHE ccache)
# With LUMERIX_KEEP_WARNINGS every compile goes through cmake/CompileKeepingWarnings.sh, which
# keeps what the compiler said about an object in OBJECT.warnings beside it (build/release, where
# warnings are no errors, so that scripts/test can still fail on any).
set(lumerix_launcher "")
if(LUMERIX_KEEP_WARNINGS)
    list(APPEND lumerix_launcher ${CMAKE_SOURCE_DIR}/cmake/CompileKeepingWarnings.sh)
endif()
if(LUMERIX_CCACHE)
    # ccache keeps the objects of sources compiled with a precompiled header (LUMERIX_PCH) only
    # when told that the header's macros and time stamps may be taken as they are (no source of
    # the project uses __DATE__ or __TIME__, which that would let it keep as they were).
    if(LUMERIX_PCH)
        list(APPEND lumerix_launcher ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros)
    endif()
    list(APPEND lumerix_launcher ${LUMERIX_CCACHE})
endif()
if(lumerix_launcher)
    set(CMAKE_C_COMPILER_LAUNCHER ${lumerix_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${lumerix_launcher})
endif()

# lld where installed (scripts/install-deps installs it): it links a program in a quarter of the time
# ld.bfd takes (a test program of the Debug build: 0.4 s against 1.5 s), which the few hundred test
# programs of the test build add up.
find_program(LUMERIX_LLD ld.lld)
if(LUMERIX_LLD)
    add_link_options(-fuse-ld=lld)
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/ProgramVersion.h.in
    ${CMAKE_BINARY_DIR}/generated/ProgramVersion.h @ONLY)

# Every build type probes each page of a frame larger than a page (stack-clash protection), so that
# a frame past the end of a stack faults on its guard instead of writing over the memory below it:
# the tasks' stacks (foundation/Fiber.cpp) lie next to each other.
add_compile_options(-fstack-clash-protection)
