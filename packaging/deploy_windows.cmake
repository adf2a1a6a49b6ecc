# Run at install time on Windows builds: copies the Qt plugins the program loads and every DLL
# the program, the tool and those plugins import, found by reading their import tables.
# Set by the caller: chengling_dll_dirs, chengling_qt_plugins, chengling_objdump.
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# The platform plugin, and the style whose message boxes look like the system's own. The program
# draws its pictures from packed pixels, so it needs no image-format plugin.
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(plugin_files)
foreach(plugin IN LISTS plugins)
    cmake_path(GET plugin PARENT_PATH kind)
    file(INSTALL "${chengling_qt_plugins}/${plugin}" DESTINATION "${folder}/${kind}")
    list(APPEND plugin_files "${folder}/${plugin}")
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${chengling_objdump}")
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${folder}/chengling.exe" "${folder}/chengling-settings.exe"
    LIBRARIES ${plugin_files}
    DIRECTORIES ${chengling_dll_dirs}
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    # Parts of Windows itself, which every machine has.
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
foreach(library IN LISTS resolved)
    file(INSTALL "${library}" DESTINATION "${folder}")
endforeach()
# What is not found in the build's folders must be Windows' own; a Qt, compiler or zstd library
# among them would leave the program unable to start.
foreach(library IN LISTS unresolved)
    if(library MATCHES "^(Qt6|lib|zstd)")
        message(FATAL_ERROR "${library}, which the program needs, is in none of ${chengling_dll_dirs}")
    endif()
endforeach()
