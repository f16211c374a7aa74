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
    set(env
        "QT_QPA_PLATFORM=offscreen"
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "QUORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "QUORVEL_BINARY_DIR=${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()
