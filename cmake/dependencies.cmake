# Debian's header-only libraries and GoogleTest's sources.

# The host's /usr/include must never be on the cross compiler's path, so only the one folder is linked in.
function(zel_import_headers name)
    if(NOT IS_DIRECTORY "/usr/include/${name}")
        message(FATAL_ERROR "The headers of ${name} are missing: run scripts/setup.")
    endif()
    set(root "${CMAKE_BINARY_DIR}/imported/${name}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "/usr/include/${name}" "${root}/${name}" SYMBOLIC)
    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE "${root}")
endfunction()

zel_import_headers(stb)
zel_import_headers(fmt)
target_compile_definitions(fmt INTERFACE FMT_HEADER_ONLY)

set(googletest /usr/src/googletest/googletest)
add_library(gtest STATIC EXCLUDE_FROM_ALL "${googletest}/src/gtest-all.cc")
target_include_directories(gtest SYSTEM PUBLIC "${googletest}/include" PRIVATE "${googletest}")
