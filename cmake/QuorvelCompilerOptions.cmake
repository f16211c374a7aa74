# Options every target of ours shares: warnings on, and the sanitizers when asked for.
add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra)
target_compile_definitions(quorvel_options INTERFACE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER)

option(QUORVEL_SANITIZE_THREAD "Build with ThreadSanitizer (not together with QUORVEL_SANITIZE)" OFF)
if(QUORVEL_SANITIZE AND QUORVEL_SANITIZE_THREAD)
    message(FATAL_ERROR "ThreadSanitizer cannot share a build with AddressSanitizer: "
                        "turn on QUORVEL_SANITIZE or QUORVEL_SANITIZE_THREAD, not both")
endif()

if(QUORVEL_SANITIZE)
    set(_quorvel_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_quorvel_sanitizers})
    add_link_options(-fsanitize=address,undefined)
elseif(QUORVEL_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(QUORVEL_SANITIZE OR QUORVEL_SANITIZE_THREAD)
    # Line tables are all a sanitizer report needs (file and line in every frame); full debug
    # information makes the objects several times larger and the links slower.
    option(QUORVEL_FULL_DEBUG_INFO "Full debug information in the sanitizer build (for a debugger)" OFF)
    if(NOT QUORVEL_FULL_DEBUG_INFO)
        add_compile_options(-g1)
    endif()
endif()

# A full build spends most of its time reading the Qt, QCoro and GoogleTest headers and
# instantiating their templates, once for every source file. A unity build compiles each target's
# sources in batches, so that happens once per batch: a few times less work. The files of a target
# then share translation units, so the names they keep to themselves (anonymous namespaces,
# statics) must differ within the target; a test file whose fixtures have common names keeps them,
# and its cases, in a namespace of its own.
option(QUORVEL_UNITY_BUILD "Compile each target's sources in batches" ON)
if(QUORVEL_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
    # g++ takes a source file included into a batch for a header, and warns that a type in it
    # uses the file's anonymous namespace, which would break the one-definition rule if the
    # "header" were included elsewhere. No source file is.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-subobject-linkage)
    endif()
endif()

# lld links the large sanitizer programs several times faster than the default linker
# (scripts/setup.sh installs it).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QUORVEL_HAS_LLD)
if(QUORVEL_HAS_LLD)
    add_link_options(-fuse-ld=lld)
endif()
