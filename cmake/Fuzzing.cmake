# libFuzzer targets (clang only). Every project target is built with coverage feedback,
# AddressSanitizer and UndefinedBehaviorSanitizer, so the fuzzer is steered through the
# settings code and any memory or undefined-behaviour fault there ends the run; only the
# fuzz targets link the libFuzzer driver.
option(CHENGLING_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(CHENGLING_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "CHENGLING_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                   -fno-omit-frame-pointer)
    add_compile_options(${fuzz_flags})
    add_link_options(-fsanitize=address,undefined)
endif()
