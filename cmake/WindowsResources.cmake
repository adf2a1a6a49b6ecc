# chengling_windows_resources(TARGET DESCRIPTION): gives a Windows program its resource script
# packaging/TARGET.rc.in, which includes the version information of packaging/version.rc.in.
function(chengling_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    # 5.01 is version 5.1 to Windows; a leading zero would read as octal in a resource script.
    string(REGEX REPLACE "^0+([0-9])" "\\1" chengling_version_minor "${PROJECT_VERSION_MINOR}")
    set(chengling_rc_name "${target}")
    set(chengling_rc_description "${description}")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/version.rc.in" "${folder}/version.rc" @ONLY)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/${target}.rc.in" "${folder}/${target}.rc" @ONLY)
    target_sources("${target}" PRIVATE "${folder}/${target}.rc")
endfunction()
