# quorvel_add_fuzzer(<name> SOURCES <files...> LIBRARIES <targets...> CORPUS <folder>)
# The sources define LLVMFuzzerTestOneInput. With QUORVEL_BUILD_FUZZ (clang) the program is a
# libFuzzer fuzzer; otherwise a small driver feeds it every file of the seed corpus, and that run is
# a regular test, so the corpus never rots.
# libFuzzer steers by the coverage of the code under test, so in a fuzzing build every library is
# instrumented too, not only the entry point.
if(QUORVEL_BUILD_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
endif()

function(quorvel_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBRARIES" ${ARGN})
    if(QUORVEL_BUILD_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    elseif(QUORVEL_BUILD_TESTS)
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/CorpusDriver.cpp)
        target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
        add_test(NAME ${name}.corpus COMMAND ${name} ${ARG_CORPUS})
        set_tests_properties(${name}.corpus PROPERTIES
            LABELS fuzz
            ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
endfunction()
