# Run at install time on Windows builds: copies the Qt plugins the program loads and every DLL
# the program, the tool and those plugins import, found by reading their import tables.
# Set by the caller: chengling_dll_dirs, chengling_qt_plugins, chengling_objdump, chengling_strip.
# Each copy loses its debugging sections, which are most of the size of the compiler's runtime
# (libstdc++-6.dll: 23.7 MB with them, 2.0 MB without).
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# The platform plugin, and the style whose message boxes look like the system's own. The program
# draws its pictures from packed pixels, so it needs no image-format plugin.
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(plugin_files)
foreach(plugin IN LISTS plugins)
    cmake_path(GET plugin PARENT_PATH kind)
    file(INSTALL "${chengling_qt_plugins}/${plugin}" DESTINATION "${folder}/${kind}")
    execute_process(COMMAND "${chengling_strip}" --strip-debug "${folder}/${plugin}"
                    COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND plugin_files "${folder}/${plugin}")
endforeach()

# Every DLL in the build's folders by its name in lower case: Windows matches names without
# regard to case, and import tables do not always spell them as the files are named.
foreach(dir IN LISTS chengling_dll_dirs)
    file(GLOB dlls "${dir}/*.dll")
    foreach(dll IN LISTS dlls)
        cmake_path(GET dll FILENAME name)
        string(TOLOWER "${name}" name)
        if(NOT DEFINED "dll_${name}")
            set("dll_${name}" "${dll}")
        endif()
    endforeach()
endforeach()

# Follows the import tables from the programs and the plugins. What is in none of the build's
# folders must be Windows' own; a Qt, compiler or zstd library among them would leave the program
# unable to start.
set(pending "${folder}/chengling.exe" "${folder}/chengling-settings.exe" ${plugin_files})
set(seen)
while(pending)
    list(POP_FRONT pending file)
    execute_process(COMMAND "${chengling_objdump}" -p "${file}" OUTPUT_VARIABLE dump
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: *" "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" name)
        list(FIND seen "${name}" index)
        if(index GREATER -1)
            continue()
        endif()
        list(APPEND seen "${name}")
        if(DEFINED "dll_${name}")
            file(INSTALL "${dll_${name}}" DESTINATION "${folder}")
            cmake_path(GET "dll_${name}" FILENAME installed)
            execute_process(COMMAND "${chengling_strip}" --strip-debug "${folder}/${installed}"
                            COMMAND_ERROR_IS_FATAL ANY)
            list(APPEND pending "${folder}/${installed}")
        elseif(name MATCHES "^(qt6|lib|zstd)")
            message(FATAL_ERROR "${name}, which the program needs, is in none of ${chengling_dll_dirs}")
        endif()
    endforeach()
endwhile()
