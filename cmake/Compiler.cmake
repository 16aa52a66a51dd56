# ccache when present; the program version as a generated header.
find_program(LUMERIX_CCACHE ccache)
if(LUMERIX_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${LUMERIX_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${LUMERIX_CCACHE})
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/ProgramVersion.h.in
    ${CMAKE_BINARY_DIR}/generated/ProgramVersion.h @ONLY)
