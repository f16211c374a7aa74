include(GoogleTest)

# quorvel_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI] [LABELS <labels...>])
# One GoogleTest program per area. Each test case runs in its own process with HOME and the XDG
# folders pointed at a fresh temporary folder (see tests/support/TestMain.cpp).
function(quorvel_add_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE quorvel_test_support_gui ${ARG_LIBRARIES})
    else()
        target_link_libraries(${name} PRIVATE quorvel_test_support ${ARG_LIBRARIES})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # Sanitizer options, the source and build folders and the isolation of HOME are set by the test
    # program itself (tests/support); CTest only has to run it.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()
