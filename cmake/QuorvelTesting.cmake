include(GoogleTest)

# quorvel_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI] [DERIVES_KEYS] [LABELS <labels...>])
# One GoogleTest program per area. Each test case runs in its own process with HOME and the XDG
# folders pointed at a fresh temporary folder (see tests/support/TestMain.cpp).
function(quorvel_add_test name)
    cmake_parse_arguments(ARG "GUI;DERIVES_KEYS" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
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
    set(properties TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        list(APPEND properties LABELS ${ARG_LABELS})
    endif()
    if(ARG_DERIVES_KEYS)
        # Each passphrase derivation makes over half a million short allocations inside libcrypto,
        # which flush AddressSanitizer's quarantine of freed memory anyway; with the default size
        # the allocator maps fresh memory for every one of them and a derivation takes seconds. A
        # smaller quarantine still holds what was freed moments ago, where use-after-free is met.
        list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=16")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties})
endfunction()

# quorvel_add_bus_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI])
# Like quorvel_add_test, with each test case on a private session bus of its own, so the fakes of
# tests/support can own the desktop's service names without meeting the real ones.
function(quorvel_add_bus_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE quorvel_test_support_gui quorvel_test_support_dbus ${ARG_LIBRARIES})
    else()
        target_link_libraries(${name} PRIVATE quorvel_test_support quorvel_test_support_dbus ${ARG_LIBRARIES})
    endif()
    # CTest starts both the listing and every case through the wrapper.
    set_target_properties(${name} PROPERTIES
        CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/run-with-private-bus.sh)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120
            ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()
