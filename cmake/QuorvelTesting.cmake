# quorvel_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI] [DERIVES_KEYS]
#                  [LABELS <labels...>] [TIMEOUT <seconds>])
# One GoogleTest program per area, which CTest runs as one process: every case still starts with
# HOME and the XDG folders at a fresh temporary folder of its own (tests/support/TestMain.cpp), so
# cases cannot lean on each other. To run chosen cases: bin/<name> --gtest_filter=<Suite.Case>.
# TIMEOUT is the bound of the slowest case; the program gets that and ten minutes for the rest.
# The label "threads" marks a program whose code runs threads of its own: the ThreadSanitizer build
# builds (target quorvel_thread_tests) and runs (ctest -L threads) only those.
function(quorvel_add_test name)
    cmake_parse_arguments(ARG "GUI;DERIVES_KEYS" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE quorvel_test_support_gui ${ARG_LIBRARIES})
    else()
        target_link_libraries(${name} PRIVATE quorvel_test_support ${ARG_LIBRARIES})
    endif()
    # Sanitizer options, the source and build folders and the isolation of HOME are set by the test
    # program itself (tests/support); CTest only has to run it.
    set(environment "")
    if(ARG_DERIVES_KEYS)
        # Each passphrase derivation makes over half a million short allocations inside libcrypto,
        # which flush AddressSanitizer's quarantine of freed memory anyway; with the default size
        # the allocator maps fresh memory for every one of them and a derivation takes seconds. A
        # smaller quarantine still holds what was freed moments ago, where use-after-free is met.
        set(environment "ASAN_OPTIONS=quarantine_size_mb=16")
    endif()
    _quorvel_run_test_program(${name} "${ARG_TIMEOUT}" LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}")
endfunction()

# quorvel_add_bus_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI] [LABELS <labels...>])
# Like quorvel_add_test, on a private session bus of its own, so the fakes of tests/support can own
# the desktop's service names without meeting the real ones.
function(quorvel_add_bus_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE quorvel_test_support_gui quorvel_test_support_dbus ${ARG_LIBRARIES})
    else()
        target_link_libraries(${name} PRIVATE quorvel_test_support quorvel_test_support_dbus ${ARG_LIBRARIES})
    endif()
    _quorvel_run_test_program(${name} "" WRAPPER ${PROJECT_SOURCE_DIR}/tests/support/run-with-private-bus.sh
        LABELS "${ARG_LABELS}" ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()

function(_quorvel_run_test_program name slowest_case)
    cmake_parse_arguments(ARG "" "WRAPPER" "LABELS;ENVIRONMENT" ${ARGN})
    if(NOT slowest_case)
        set(slowest_case 120)
    endif()
    math(EXPR timeout "${slowest_case} + 600")
    add_test(NAME ${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${ARG_LABELS}")
    if("threads" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY QUORVEL_THREAD_TESTS ${name})
    endif()
    if(ARG_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
endfunction()
