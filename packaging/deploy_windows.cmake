# Run at install time on Windows builds: copies the Qt plugins the program loads and every DLL
# the program, the tool and those plugins import, found by reading their import tables, and the
# licences of all of them into licenses/.
# Set by the caller: chengling_dll_dirs, chengling_qt_plugins, chengling_objdump, chengling_strip,
# chengling_qt_prefix, chengling_version, chengling_source (the project's folder),
# chengling_contact and chengling_homepage (where the sources are asked for).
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
set(component_libwinpthread-1.dll mingw-w64)
set(component_libzstd.dll zstd)
set(components)
foreach(name IN LISTS shipped)
    if(NOT DEFINED "component_${name}")
        message(FATAL_ERROR "${name} would ship without a licence: name its component in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    list(APPEND "libraries_${component_${name}}" "${file_${name}}")
    list(APPEND components "${component_${name}}")
endforeach()
# Code of the compiler and of mingw-w64 is also linked statically into every program and DLL
# here, whichever of their DLLs ship.
list(APPEND components gcc mingw-w64)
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
installed_source(source_gcc_packaging gcc-mingw-w64-x86-64-posix-runtime)
installed_source(source_mingw-w64 mingw-w64-x86-64-dev)
set(source_qt "${source_qt6-base}")
set(source_zstd "${source_libzstd}")
# gcc-mingw-w64 builds the runtime from the compiler's own source package, which its binary
# packages name in Built-Using.
execute_process(COMMAND dpkg-query -W -f "\${Built-Using}" gcc-mingw-w64-x86-64-posix-runtime
                OUTPUT_VARIABLE built_using COMMAND_ERROR_IS_FATAL ANY)
if(NOT built_using MATCHES "(gcc-[0-9]+) \\(= ([^)]+)\\)")
    message(FATAL_ERROR "gcc-mingw-w64-x86-64-posix-runtime names no compiler source in "
                        "Built-Using: ${built_using}")
endif()
set(source_gcc "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} (the compiler's own), as
              ${source_gcc_packaging} builds it for mingw-w64")

# The texts, from the sources on this machine: Debian's own copyright files of the packages that
# the libraries came from, the licence texts every Debian system has, and the project's own.
set(licenses "${folder}/licenses")
file(MAKE_DIRECTORY "${licenses}")
set(texts_qt LGPL-3.txt GPL-3.txt qt-third-party.txt)
set(texts_gcc gcc-runtime.txt GPL-3.txt)
set(texts_mingw-w64 mingw-w64.txt)
set(texts_zstd zstd.txt)
configure_file(/usr/share/common-licenses/LGPL-3 "${licenses}/LGPL-3.txt" COPYONLY)
configure_file(/usr/share/common-licenses/GPL-3 "${licenses}/GPL-3.txt" COPYONLY)
configure_file(/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
               "${licenses}/gcc-runtime.txt" COPYONLY)
configure_file(/usr/share/doc/mingw-w64-x86-64-dev/copyright "${licenses}/mingw-w64.txt" COPYONLY)
configure_file(/usr/share/doc/libzstd-dev/copyright "${licenses}/zstd.txt" COPYONLY)
configure_file("${chengling_source}/packaging/licenses/qt-third-party.txt"
               "${licenses}/qt-third-party.txt" COPYONLY)
configure_file("${chengling_source}/resources/fonts/LICENSE-OFL.txt" "${licenses}/fonts-OFL.txt"
               COPYONLY)
configure_file("${chengling_source}/resources/fonts/LICENSE-Arphic.txt"
               "${licenses}/fonts-Arphic.txt" COPYONLY)
# The Arphic licence asks that a modified font be freely available: the subset ships whole.
configure_file("${chengling_source}/resources/fonts/ChenglingKai.ttf"
               "${licenses}/ChenglingKai.ttf" COPYONLY)

set(title_qt "Qt (Qt Core, Qt GUI, Qt Widgets and two plug-ins), GNU LGPL version 3")
set(title_gcc "The GCC runtime, GNU GPL version 3 with the GCC Runtime Library Exception 3.1")
set(static_gcc "parts of libgcc, in the programs and DLLs here")
set(title_mingw-w64 "The mingw-w64 runtime, Zope Public License 2.1, MIT (Expat), BSD licences
    and public domain, file by file as mingw-w64.txt details")
set(static_mingw-w64 "its start-up code and parts of its C runtime (mingw-w64-crt), in every
              program and DLL here")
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
")
    if(libraries)
        string(APPEND notice "    Files:    ${libraries}
")
    endif()
    if(DEFINED "static_${component}")
        string(APPEND notice "    Linked statically: ${static_${component}}
")
    endif()
    string(APPEND notice "    Licence:  ${texts}
    Built from the Debian 12 source package ${source_${component}}
")
endforeach()
string(APPEND notice "
The fonts embedded in chengling.exe are subsets of Noto Sans CJK SC, Noto Serif CJK SC (SIL Open
Font License 1.1, fonts-OFL.txt) and AR PL UKai CN (Arphic Public License, fonts-Arphic.txt),
renamed and with the glyphs the program does not use removed; each font's version string says
how and on which day it was changed. The modified AR PL UKai CN, Chengling Kai, is freely
available, whole and under its licence, as ChenglingKai.ttf in this folder.

Where the sources are: every Debian source package named above, at exactly that version, is
kept at https://snapshot.debian.org/package/NAME/VERSION/ (and, while the release is current,
in the Debian archive: apt-get source NAME=VERSION). Qt and zstd were configured and built from
them with scripts/windows-qt and the toolchain file cmake/mingw-w64-x86_64.cmake of Chengling's
source of version ${chengling_version}.

Written offer: for at least three years after the vendor last distributes this version, and
for as long as the vendor offers spare parts or support for it, the vendor gives anyone who has
the object code (this folder or its installer) the complete corresponding source of every
library above, the Debian source packages named and the scripts and toolchain file that built
them, on a medium customarily used for software interchange for no more than the cost of
making and sending the copy, or to download at no charge. Ask ${chengling_contact}
(${chengling_homepage}).

Replacing the libraries and debugging: Chengling loads every library above from this folder as
a separate DLL and does not check which build it is. You may modify any of them and replace it
with a compatible build of your own (for Qt: 6.4 built for x86_64 with mingw-w64's GCC 12,
posix threads), for example from modified sources, and reverse engineer Chengling's programs as
far as needed to debug such modifications. The vendor grants you these rights, as the LGPL
asks, and Chengling's licence does not take them away.
")
# A Qt built from an older zstd source than Debian ships says so, with the fixes it lacks.
if(EXISTS "${chengling_qt_prefix}/debian-sources-fallback.txt")
    file(READ "${chengling_qt_prefix}/debian-sources-fallback.txt" fallback)
    string(APPEND notice "\n${fallback}")
endif()
file(WRITE "${licenses}/NOTICE.txt" "${notice}")
