# AddressSanitizer + UndefinedBehaviorSanitizer (with LeakSanitizer, which ASan brings on Linux)
# for every target of the project. Any report ends the test that made it.
option(CHENGLING_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(CHENGLING_SANITIZE)
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${sanitize_flags})
    add_link_options(${sanitize_flags})
endif()
