# cmake -DREADELF=<readelf> -P LinksNoWidgets.cmake <binary>...
# Fails when a binary names Qt Gui or Qt Widgets among the libraries it needs.
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 4 ${last})
    set(binary "${CMAKE_ARGV${i}}")
    execute_process(COMMAND "${READELF}" -d "${binary}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot read the dynamic section of ${binary}")
    endif()
    if(dynamic MATCHES "NEEDED[^\n]*(libQt6(Gui|Widgets)[.a-z0-9]*)")
        message(FATAL_ERROR "${binary} needs ${CMAKE_MATCH_1}")
    endif()
endforeach()
