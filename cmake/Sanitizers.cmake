# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build (the test build turns them on).
if(LUMERIX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, which excludes AddressSanitizer: a build of its own (scripts/tsan).
if(LUMERIX_SANITIZE_THREAD)
    if(LUMERIX_SANITIZE)
        message(FATAL_ERROR "LUMERIX_SANITIZE_THREAD and LUMERIX_SANITIZE exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# The fuzz build instruments every library for coverage; the targets add the fuzzer's main.
if(LUMERIX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES Clang)
        message(FATAL_ERROR "LUMERIX_FUZZ needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
