# What Debian asks of a package beside the program, under /usr/share/doc/chengling: the
# machine-readable copyright with the full licence texts of the embedded fonts, the changelog
# (gzip -9n: no name and no time inside, so two builds give the same bytes), the modified Arphic
# font, and the reasoned lintian overrides. Made at configure time, so that installing needs no
# build target.
set(chengling_debian ${CMAKE_CURRENT_SOURCE_DIR}/debian)
set(chengling_doc /usr/share/doc/chengling)
set(chengling_fonts ${PROJECT_SOURCE_DIR}/resources/fonts)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${chengling_debian}/changelog ${chengling_debian}/copyright.in
             ${chengling_fonts}/LICENSE-OFL.txt ${chengling_fonts}/LICENSE-Arphic.txt)

# A text as the body of a copyright-file field: each line indented by one space, an empty
# line written as " .", no trailing blanks.
function(chengling_dep5_body file output)
    file(READ ${file} text)
    string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    # Replacing never overlaps, so a run of empty lines takes more than one pass.
    while(text MATCHES "\n \n")
        string(REPLACE "\n \n" "\n .\n" text "${text}")
    endwhile()
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

chengling_dep5_body(${chengling_fonts}/LICENSE-OFL.txt CHENGLING_OFL_TEXT)
chengling_dep5_body(${chengling_fonts}/LICENSE-Arphic.txt CHENGLING_ARPHIC_TEXT)
configure_file(${chengling_debian}/copyright.in copyright @ONLY)

# The changelog's newest entry names the version being packaged.
file(STRINGS ${chengling_debian}/changelog chengling_changelog_top LIMIT_COUNT 1)
if(NOT chengling_changelog_top MATCHES "^chengling \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog does not start with version "
                        "${PROJECT_VERSION}: ${chengling_changelog_top}")
endif()
find_program(CHENGLING_GZIP gzip REQUIRED)
execute_process(COMMAND ${CHENGLING_GZIP} -9 -n -c ${chengling_debian}/changelog
                OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${chengling_doc})
# The Arphic licence asks that a modified font be freely available: the subset ships whole, for
# anyone to take, beside the copyright file that names it.
install(FILES ${chengling_fonts}/ChenglingKai.ttf DESTINATION ${chengling_doc}/fonts)
install(FILES ${chengling_debian}/lintian-overrides DESTINATION /usr/share/lintian/overrides
        RENAME chengling)
