# Language level, output folders and the flags of the two build types.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/wine" test "${CMAKE_BINARY_DIR}")

# Editors and clang-tidy read the include paths from compile_commands.json.
set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)

set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# This target has no sanitizer runtimes, so undefined behaviour traps instead of being reported.
set(CMAKE_C_FLAGS_CHECKED "-O1 -g1")
set(CMAKE_CXX_FLAGS_CHECKED
    "-O1 -g1 -D_GLIBCXX_ASSERTIONS -fsanitize=undefined,float-cast-overflow -fsanitize-undefined-trap-on-error")

add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

# With the runtimes linked in, a DLL imports system DLLs only.
add_link_options(-static)

set(ZEL_WARNINGS -Wall -Wextra -Wshadow -Wimplicit-fallthrough -Werror)
