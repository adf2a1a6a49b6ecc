# chengling_check_headers(<target> HEADERS <files...> LIBS <targets...>)
# Compiles every header on its own, first and twice in a file of its own: a header that only
# builds with what its includer brought along breaks when that includer or a Qt release
# changes, and one without an include guard breaks at the second include. Nothing links the
# objects; the compiler cache makes the check cheap after the first build.
function(chengling_check_headers target)
    cmake_parse_arguments(C "" "" "HEADERS;LIBS" ${ARGN})
    add_library(${target} OBJECT)
    foreach(header IN LISTS C_HEADERS)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
        string(MAKE_C_IDENTIFIER ${relative} name)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}/${name}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${relative}\"\n#include \"${relative}\"\n")
        target_sources(${target} PRIVATE ${source})
    endforeach()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${C_LIBS})
    # The generated files declare no classes of their own.
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()
