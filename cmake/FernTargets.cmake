# Common flags for every target of the tree, and helpers that declare libraries and tests.

add_library(fern_common_cfg INTERFACE)
target_compile_features(fern_common_cfg INTERFACE cxx_std_20)
target_compile_options(fern_common_cfg INTERFACE
    -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    -fno-strict-aliasing -D_FORTIFY_SOURCE=2 -fstack-protector-strong
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual -Wshadow>)
target_compile_definitions(fern_common_cfg INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH)
# A shared library may not leave a symbol undefined: a call from a lower layer into a higher one
# fails to link instead of being resolved by whoever loads the library last.
# (Not in the fuzzing build: clang links its sanitizer runtimes into executables only.)
if(NOT FERN_FUZZ)
    target_link_options(fern_common_cfg INTERFACE
        $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:--no-undefined>)
endif()
if(FERN_WERROR)
    target_compile_options(fern_common_cfg INTERFACE -Werror)
endif()
if(FERN_SANITIZE)
    target_compile_options(fern_common_cfg INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(fern_common_cfg INTERFACE -fsanitize=address,undefined)
endif()
if(FERN_FUZZ)
    # Coverage for libFuzzer in every library; the fuzz targets link the fuzzer itself.
    target_compile_options(fern_common_cfg INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    # _FORTIFY_SOURCE needs optimisation; keep it quiet in Debug.
    target_compile_options(fern_common_cfg INTERFACE -U_FORTIFY_SOURCE)
endif()

# fern_add_library(NAME SHARED|STATIC DIRS dir... [EXCLUDE file...])
# Sources are every .cpp/.h/.ui of the named folders (not recursive).
function(fern_add_library name kind)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
        list(APPEND sources ${found})
    endforeach()
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ex}")
    endforeach()
    add_library(${name} ${kind} ${sources})
    target_link_libraries(${name} PRIVATE fern_common_cfg)
    set_target_properties(${name} PROPERTIES
        INSTALL_RPATH "$ORIGIN"
        BUILD_RPATH "$ORIGIN"
        AUTOUIC_SEARCH_PATHS "${ARG_DIRS}")
    if(kind STREQUAL "SHARED")
        set_property(GLOBAL APPEND PROPERTY FERN_BUNDLE_LIBRARIES ${name})
    endif()
endfunction()

# fern_add_launcher_variant(VARIANT OF PLAIN LINKS lib...): a second build of PLAIN's sources with
# FERN_LAUNCHER_BUILD defined (for it and for everything that links it), linked to LINKS. The
# launcher links only these variants; they are copied into the launcher bundle's Frameworks, never
# into a product's.
function(fern_add_launcher_variant variant)
    cmake_parse_arguments(ARG "" "OF" "LINKS" ${ARGN})
    get_target_property(sources ${ARG_OF} SOURCES)
    get_target_property(source_dir ${ARG_OF} SOURCE_DIR)
    get_target_property(search_paths ${ARG_OF} AUTOUIC_SEARCH_PATHS)
    list(TRANSFORM sources PREPEND "${source_dir}/" REGEX "^[^/]")
    add_library(${variant} SHARED ${sources})
    target_compile_definitions(${variant} PUBLIC FERN_LAUNCHER_BUILD)
    target_include_directories(${variant} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${variant} PRIVATE fern_common_cfg PUBLIC ${ARG_LINKS})
    set_target_properties(${variant} PROPERTIES
        INSTALL_RPATH "$ORIGIN"
        BUILD_RPATH "$ORIGIN"
        AUTOUIC_SEARCH_PATHS "${search_paths}")
    set_property(GLOBAL APPEND PROPERTY FERN_LAUNCHER_LIBRARIES ${variant})
endfunction()

# fern_product_resource(TARGET): the target's output file is copied into every product bundle's
# Contents/Resources (stand-in libraries, helper programs).
function(fern_product_resource target)
    set_property(GLOBAL APPEND PROPERTY FERN_PRODUCT_RESOURCE_TARGETS ${target})
endfunction()

# fern_pane_plugin(TARGET): a pane plug-in module. A product lays it out as one or more bundles
# <Name>.bundle/Contents/{Info.plist, MacOS/<lib>.so, Resources/} in its Contents/PlugIns
# (fern_pane_bundle_commands); the module reaches the product's Frameworks from there.
function(fern_pane_plugin target)
    set_target_properties(${target} PROPERTIES
        PREFIX "lib"
        BUILD_WITH_INSTALL_RPATH TRUE
        INSTALL_RPATH "$ORIGIN/../../../../Frameworks")
    set_property(GLOBAL APPEND PROPERTY FERN_PANE_PLUGIN_TARGETS ${target})
endfunction()

# fern_pane_bundle_commands(OUT CONTENTS NAME TARGET RESOURCES): appends to the list OUT the
# commands that lay out the pane plug-in TARGET as <CONTENTS>/PlugIns/<NAME>.bundle, with the
# files of the folder RESOURCES (when it exists) as the bundle's resources.
function(fern_pane_bundle_commands out contents name target resources)
    set(bundle "${contents}/PlugIns/${name}.bundle/Contents")
    set(info "${CMAKE_CURRENT_BINARY_DIR}/PlugIns/${FERN_PRODUCT_NAME}/${name}/Info.plist")
    file(GENERATE OUTPUT "${info}" CONTENT "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
	<key>CFBundleExecutable</key>
	<string>$<TARGET_FILE_NAME:${target}></string>
	<key>CFBundleIdentifier</key>
	<string>org.fernharbour.FernQuill.${FERN_PRODUCT_NAME}.${name}</string>
	<key>CFBundleName</key>
	<string>${name}</string>
	<key>CFBundlePackageType</key>
	<string>BNDL</string>
</dict>
</plist>
")
    set(commands ${${out}}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/MacOS" "${bundle}/Resources"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${info}" "${bundle}/Info.plist"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> "${bundle}/MacOS/")
    if(EXISTS "${resources}")
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory "${resources}" "${bundle}/Resources")
    endif()
    set(${out} ${commands} PARENT_SCOPE)
endfunction()

# fern_add_test(NAME DIR dir... [WINDOWS] LIBS lib...): one test executable for every *Test.cpp of
# the folders (the first holds the fixtures). It runs under a core application; WINDOWS gives it a widget application with the
# platform's windows installed instead.
function(fern_add_test name)
    cmake_parse_arguments(ARG "WINDOWS" "" "DIR;LIBS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIR)
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    list(GET ARG_DIR 0 first_dir)
    add_executable(${name} ${sources})
    if(ARG_WINDOWS)
        set(test_main fern_test_main_windows)
    else()
        set(test_main fern_test_main)
    endif()
    target_link_libraries(${name} PRIVATE fern_common_cfg ${test_main} fern_test_support ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${ARG_DIR})
    target_compile_definitions(${name} PRIVATE
        FERN_TEST_FIXTURES="${first_dir}/fixtures"
        FERN_SAMPLE_BUNDLE="${FERN_SAMPLE_BUNDLE}"
        FERN_LAUNCHER_BUNDLE="${FERN_LAUNCHER_BUNDLE}"
        FERN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(${name} fern_bundles)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 120
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 120
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
