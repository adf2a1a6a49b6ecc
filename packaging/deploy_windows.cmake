# Run at install time on Windows builds: copies the Qt plugins the program loads and every DLL
# the program, the tool and those plugins import, found by reading their import tables, and the
# licences of all of them into licenses/.
# Set by the caller: chengling_dll_dirs, chengling_qt_plugins, chengling_objdump, chengling_strip,
# chengling_qt_prefix, chengling_version, chengling_source (the project's folder).
# Each copy loses its debugging sections and its symbol table, which no program links against
# (the compiler's runtime libstdc++-6.dll: 23.7 MB as Debian ships it, 4.3 MB without the
# debugging sections, 2.0 MB without the symbols too). strip stamps the PE header with
# SOURCE_DATE_EPOCH when that is set, and with the clock otherwise.
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# With SOURCE_DATE_EPOCH set (scripts/windows), the export table too carries its time rather than
# the time the library was linked.
function(strip_library file)
    execute_process(COMMAND "${chengling_strip}" --strip-unneeded "${file}" COMMAND_ERROR_IS_FATAL ANY)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        execute_process(COMMAND python3 "${chengling_source}/packaging/pe_stamp.py" "${file}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endfunction()

# The platform plugin, and the style whose message boxes look like the system's own. The program
# draws its pictures from packed pixels, so it needs no image-format plugin.
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(plugin_files)
foreach(plugin IN LISTS plugins)
    cmake_path(GET plugin PARENT_PATH kind)
    file(INSTALL "${chengling_qt_plugins}/${plugin}" DESTINATION "${folder}/${kind}")
    strip_library("${folder}/${plugin}")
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
set(shipped qwindows.dll qwindowsvistastyle.dll)
set(file_qwindows.dll "platforms\\qwindows.dll")
set(file_qwindowsvistastyle.dll "styles\\qwindowsvistastyle.dll")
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
            strip_library("${folder}/${installed}")
            list(APPEND pending "${folder}/${installed}")
            list(APPEND shipped "${name}")
            set("file_${name}" "${installed}")
        elseif(name MATCHES "^(qt6|lib|zstd)")
            message(FATAL_ERROR "${name}, which the program needs, is in none of ${chengling_dll_dirs}")
        endif()
    endforeach()
endwhile()

# The licence of every library shipped: the component each belongs to, and its texts. A library
# that is in none stops the install, so that nothing ships without its licence.
set(component_qt6core.dll qt)
set(component_qt6gui.dll qt)
set(component_qt6widgets.dll qt)
set(component_qwindows.dll qt)
set(component_qwindowsvistastyle.dll qt)
set(component_libstdc++-6.dll gcc)
set(component_libgcc_s_seh-1.dll gcc)
set(component_libwinpthread-1.dll winpthreads)
set(component_libzstd.dll zstd)
set(components)
foreach(name IN LISTS shipped)
    if(NOT DEFINED "component_${name}")
        message(FATAL_ERROR "${name} would ship without a licence: name its component in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    list(APPEND "libraries_${component_${name}}" "${file_${name}}")
    list(APPEND components "${component_${name}}")
endforeach()
list(REMOVE_DUPLICATES components)

# The Debian source package (and version) each component was built from: Qt and zstd as
# scripts/windows-qt noted them, the compiler's runtime and winpthreads as installed here.
if(NOT EXISTS "${chengling_qt_prefix}/debian-sources")
    message(FATAL_ERROR "${chengling_qt_prefix} does not say which sources it was built from "
                        "(debian-sources): build it with scripts/windows-qt")
endif()
file(STRINGS "${chengling_qt_prefix}/debian-sources" qt_sources)
foreach(line IN LISTS qt_sources)
    string(REPLACE " " ";" line "${line}")
    list(GET line 0 package)
    list(GET line 1 version)
    set("source_${package}" "${package} ${version}")
endforeach()
function(installed_source variable package)
    execute_process(COMMAND dpkg-query -W -f "\${source:Package} \${source:Version}" "${package}"
                    OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
    set("${variable}" "${source}" PARENT_SCOPE)
endfunction()
installed_source(source_gcc gcc-mingw-w64-x86-64-posix-runtime)
installed_source(source_winpthreads mingw-w64-x86-64-dev)
set(source_qt "${source_qt6-base}")
set(source_zstd "${source_libzstd}")

# The texts, from the sources on this machine: Debian's own copyright files of the packages that
# the libraries came from, the licence texts every Debian system has, and the project's own.
set(licenses "${folder}/licenses")
file(MAKE_DIRECTORY "${licenses}")
set(texts_qt LGPL-3.txt GPL-3.txt qt-third-party.txt)
set(texts_gcc gcc-runtime.txt GPL-3.txt)
set(texts_winpthreads winpthreads.txt)
set(texts_zstd zstd.txt)
configure_file(/usr/share/common-licenses/LGPL-3 "${licenses}/LGPL-3.txt" COPYONLY)
configure_file(/usr/share/common-licenses/GPL-3 "${licenses}/GPL-3.txt" COPYONLY)
configure_file(/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
               "${licenses}/gcc-runtime.txt" COPYONLY)
configure_file(/usr/share/doc/mingw-w64-x86-64-dev/copyright "${licenses}/winpthreads.txt" COPYONLY)
configure_file(/usr/share/doc/libzstd-dev/copyright "${licenses}/zstd.txt" COPYONLY)
configure_file("${chengling_source}/packaging/licenses/qt-third-party.txt"
               "${licenses}/qt-third-party.txt" COPYONLY)
configure_file("${chengling_source}/resources/fonts/LICENSE-OFL.txt" "${licenses}/fonts-OFL.txt"
               COPYONLY)
configure_file("${chengling_source}/resources/fonts/LICENSE-Arphic.txt"
               "${licenses}/fonts-Arphic.txt" COPYONLY)

set(title_qt "Qt (Qt Core, Qt GUI, Qt Widgets and two plug-ins), GNU LGPL version 3")
set(title_gcc "The GCC runtime, GNU GPL version 3 with the GCC Runtime Library Exception 3.1")
set(title_winpthreads "winpthreads of mingw-w64, MIT (Expat) and BSD licences")
set(title_zstd "Zstandard, BSD licence (or GNU GPL version 2)")
set(notice "Chengling ${chengling_version} for Windows: the third-party components in this folder

Chengling's programs are the vendor's own. The libraries beside them are free software by
others, each under its own licence, whose text is in this folder:
")
foreach(component IN LISTS components)
    list(JOIN "libraries_${component}" ", " libraries)
    list(JOIN "texts_${component}" ", " texts)
    string(APPEND notice "
${title_${component}}
    Files:    ${libraries}
    Licence:  ${texts}
    Built from the Debian 12 source package ${source_${component}}
")
endforeach()
string(APPEND notice "
The fonts embedded in chengling.exe are subsets of Noto Sans CJK SC, Noto Serif CJK SC (SIL Open
Font License 1.1, fonts-OFL.txt) and AR PL UKai CN (Arphic Public License, fonts-Arphic.txt),
renamed and with the glyphs the program does not use removed.

Where the sources are: every Debian source package named above, at exactly that version, is
kept at https://snapshot.debian.org/package/NAME/VERSION/ (and, while the release is current,
in the Debian archive: apt-get source NAME=VERSION). Qt was configured and built from it with
the options in scripts/windows-qt of Chengling's source of the same version, which the vendor
provides on request at no more than the cost of sending it.

Replacing the libraries: Chengling loads every library above from this folder as a separate
DLL and does not check which build it is. You may replace any of them with a compatible build of
your own (for Qt: 6.4 built for x86_64 with mingw-w64's GCC 12, posix threads), for example from
modified sources; the LGPL gives you that right, and Chengling's licence does not take it away.
")
# A Qt built from an older zstd source than Debian ships says so, with the fixes it lacks.
if(EXISTS "${chengling_qt_prefix}/debian-sources-fallback.txt")
    file(READ "${chengling_qt_prefix}/debian-sources-fallback.txt" fallback)
    string(APPEND notice "\n${fallback}")
endif()
file(WRITE "${licenses}/NOTICE.txt" "${notice}")
