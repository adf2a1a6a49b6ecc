# Debian's build flags for the programs built for Linux, as a Debian package takes them from
# dpkg-buildflags with every hardening feature on: _FORTIFY_SOURCE, the stack protector, format
# checks, and a read-only relocation table bound at start (-z relro -z now). They follow the
# build type's own flags, so Debian's -O2 wins over Release's -O3.
# Two of them are left out: -ffile-prefix-map, which maps the folder dpkg-buildflags runs in,
# while the project maps its source and build folders itself; and -g, whose debugging sections
# the package strips anyway (they would only slow the build and fill the compiler cache).
# The sanitizer and fuzzing builds keep their own flags: _FORTIFY_SOURCE's checked functions
# bypass AddressSanitizer's interceptors. A Debug build keeps its unoptimised code for the
# debugger.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CHENGLING_SANITIZE OR CHENGLING_FUZZ)
    return()
endif()

find_program(CHENGLING_DPKG_BUILDFLAGS dpkg-buildflags
             DOC "Debian's build flags (dpkg-dev), for hardened programs" REQUIRED)

# chengling_debian_flags(KIND VARIABLE): dpkg-buildflags --get KIND as a list, less the two above.
# Options of the builder's own DEB_BUILD_MAINT_OPTIONS come after hardening=+all and win.
function(chengling_debian_flags kind variable)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env
                            "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
                            ${CHENGLING_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=|^-g$")
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()

chengling_debian_flags(CPPFLAGS chengling_cppflags)
chengling_debian_flags(CXXFLAGS chengling_cxxflags)
chengling_debian_flags(CFLAGS chengling_cflags)
chengling_debian_flags(LDFLAGS chengling_ldflags)
set(chengling_optimised "$<NOT:$<CONFIG:Debug>>")
foreach(flag IN LISTS chengling_cppflags)
    add_compile_options("$<${chengling_optimised}:${flag}>")
endforeach()
foreach(flag IN LISTS chengling_cxxflags)
    add_compile_options("$<$<AND:${chengling_optimised},$<COMPILE_LANGUAGE:CXX>>:${flag}>")
endforeach()
foreach(flag IN LISTS chengling_cflags)
    add_compile_options("$<$<AND:${chengling_optimised},$<COMPILE_LANGUAGE:C>>:${flag}>")
endforeach()
foreach(flag IN LISTS chengling_ldflags)
    add_link_options("$<${chengling_optimised}:${flag}>")
endforeach()
