# Each folder is one target, made of the sources below it. A target sees its own headers and those of the targets
# that it USES, and no others: an include against the direction of the layout does not compile.
include(GoogleTest)

set(ZEL_TEST_TIME_LIMIT 120)

# The .cpp files below the current folder, less those of subfolders that are targets of their own.
function(zel_folder_sources out)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" *.cpp)
    file(GLOB_RECURSE nested RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" */CMakeLists.txt)
    list(REMOVE_ITEM nested CMakeLists.txt)
    foreach(script IN LISTS nested)
        cmake_path(GET script PARENT_PATH folder)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Makes the current folder, and nothing else of the tree, reachable by its path from the root.
function(zel_expose_folder name scope)
    cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE folder)
    set(root "${CMAKE_BINARY_DIR}/folders/${name}")
    set(link "${root}/${folder}")
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${link}" SYMBOLIC)
    target_include_directories(${name} ${scope} "${root}")
endfunction()

function(zel_fill_target name scope)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;NEEDS")
    zel_folder_sources(sources)
    target_sources(${name} PRIVATE ${sources})
    zel_expose_folder(${name} ${scope})
    target_link_libraries(${name} ${scope} ${arg_USES})
    target_compile_options(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${ZEL_WARNINGS}>")
    if(arg_NEEDS)
        add_dependencies(${name} ${arg_NEEDS})
    endif()
endfunction()

# In all four, USES names what is included and linked, and NEEDS what is only loaded or started at run time.
function(zel_add_library name)
    add_library(${name} STATIC)
    zel_fill_target(${name} PUBLIC ${ARGN})
endfunction()

# An in-process COM server: it exports the four standard entry points and nothing else.
function(zel_add_dll name)
    add_library(${name} MODULE "${PROJECT_SOURCE_DIR}/cmake/com_server.def")
    set_target_properties(${name} PROPERTIES PREFIX "")
    zel_fill_target(${name} PRIVATE ${ARGN})
endfunction()

function(zel_add_program name)
    add_executable(${name})
    zel_fill_target(${name} PRIVATE ${ARGN})
endfunction()

# Each TEST becomes a CTest test: a process of its own under Wine, with a time limit. The tests of a suite whose name
# begins with Serial run alone, because they change the registry that the others read.
function(zel_add_tests name)
    zel_add_program(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE zel_test_support)
    zel_folder_sources(sources)
    gtest_add_tests(TARGET ${name} SOURCES ${sources} TEST_LIST tests)
    set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${ZEL_TEST_TIME_LIMIT})
    list(FILTER tests INCLUDE REGEX "^Serial")
    set_tests_properties(${tests} PROPERTIES RUN_SERIAL ON)
endfunction()
