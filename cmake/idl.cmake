# Runs the interface compiler. Wine's is the one to use: MinGW's finds no system IDL files.
find_program(ZEL_WIDL NAMES widl-stable widl REQUIRED)

set(ZEL_INCLUDE_DIR "${CMAKE_BINARY_DIR}/include")

# Makes `output` of `idl`; the further arguments are the compiler's. It reports no dependencies, so the output depends
# on every IDL file of the folder.
function(zel_run_widl idl output)
    file(GLOB all_idl CONFIGURE_DEPENDS *.idl)
    add_custom_command(OUTPUT "${output}"
        COMMAND "${ZEL_WIDL}" -m64 -I "${CMAKE_CURRENT_SOURCE_DIR}" ${ARGN} -o "${output}"
                "${CMAKE_CURRENT_SOURCE_DIR}/${idl}"
        DEPENDS ${all_idl}
        VERBATIM)
endfunction()

function(zel_add_idl_header idl header)
    set(raw "${CMAKE_CURRENT_BINARY_DIR}/raw/${header}")
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/finish_idl_header.cmake")
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/raw" "${ZEL_INCLUDE_DIR}")
    zel_run_widl(${idl} "${raw}" -h)
    add_custom_command(OUTPUT "${ZEL_INCLUDE_DIR}/${header}"
        COMMAND "${CMAKE_COMMAND}" "-DINPUT=${raw}" "-DOUTPUT=${ZEL_INCLUDE_DIR}/${header}" -P "${script}"
        DEPENDS "${raw}" "${script}"
        VERBATIM)
    cmake_path(GET header STEM stem)
    add_custom_target(${stem}_header DEPENDS "${ZEL_INCLUDE_DIR}/${header}")
    add_dependencies(zel_interfaces ${stem}_header)
endfunction()

# An identifier as IDL writes it, as the initializer of a GUID.
function(zel_guid_initializer out uuid)
    string(REGEX MATCH "^(........)-(....)-(....)-(....)-(............)$" matched "${uuid}")
    set(words "0x${CMAKE_MATCH_1},0x${CMAKE_MATCH_2},0x${CMAKE_MATCH_3}")
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${CMAKE_MATCH_4}${CMAKE_MATCH_5}")
    set(${out} "{${words},{${bytes}}}" PARENT_SCOPE)
endfunction()

function(zel_add_idl_proxy name class idl header)
    cmake_path(GET header STEM stem)
    set(proxy "${CMAKE_CURRENT_BINARY_DIR}/${stem}_p.c")
    set(raw "${CMAKE_CURRENT_BINARY_DIR}/raw/${stem}_p.c")
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/finish_idl_proxy.cmake")
    set(dlldata "${CMAKE_CURRENT_BINARY_DIR}/${stem}_dlldata.c")
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/raw")
    zel_run_widl(${idl} "${raw}" -p -Oif -H ${header})
    add_custom_command(OUTPUT "${proxy}"
        COMMAND "${CMAKE_COMMAND}" "-DINPUT=${raw}" "-DOUTPUT=${proxy}" -P "${script}"
        DEPENDS "${raw}" "${script}"
        VERBATIM)
    add_custom_command(OUTPUT "${dlldata}" COMMAND "${ZEL_WIDL}" --dlldata-only -o "${dlldata}" ${stem} VERBATIM)

    add_library(${name} STATIC "${proxy}" "${dlldata}" ${ARGN})
    target_link_libraries(${name} PUBLIC zel_interfaces rpcrt4 oleaut32 ole32 uuid)
    zel_guid_initializer(clsid ${class})
    set_source_files_properties("${dlldata}" PROPERTIES
        COMPILE_DEFINITIONS "ENTRY_PREFIX=Proxy;REGISTER_PROXY_DLL;PROXY_CLSID_IS=${clsid}")
    target_compile_options(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${ZEL_WARNINGS}>")
    set_source_files_properties("${proxy}" PROPERTIES
        COMPILE_OPTIONS "-include;${CMAKE_CURRENT_FUNCTION_LIST_DIR}/proxy_prelude.h")
endfunction()

# zel_add_idl(<file> HEADER <name> [PROXY <target> PROXY_CLASS <uuid> [PROXY_SOURCES <file>...]])
#
# The header becomes part of zel_interfaces. It needs nothing linked, and may import types.idl. PROXY names a static
# library for a DLL to merge (see interfaces/merged_proxy.h); PROXY_SOURCES define the twins of its IN_PROCESS_ONLY
# and CHECKED_WHEN_CROSSING methods. PROXY_CLASS is its class identifier, which would otherwise be that of whichever
# interface the compiler puts first, and so change when one is added.
function(zel_add_idl idl)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER;PROXY;PROXY_CLASS" "PROXY_SOURCES")
    zel_add_idl_header(${idl} ${arg_HEADER})
    if(arg_PROXY)
        zel_add_idl_proxy(${arg_PROXY} ${arg_PROXY_CLASS} ${idl} ${arg_HEADER} ${arg_PROXY_SOURCES})
    endif()
endfunction()

# An object library that embeds the type library of `idl` in the DLL that uses it, as resource 1 in language 1033.
function(zel_add_type_library name idl)
    set(library "${CMAKE_CURRENT_BINARY_DIR}/${name}.tlb")
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.rc")
    zel_run_widl(${idl} "${library}" -t -DZEL_TYPE_LIBRARY)
    file(CONFIGURE OUTPUT "${script}" CONTENT "LANGUAGE 9, 1\n1 TYPELIB \"${library}\"\n")
    set_source_files_properties("${script}" PROPERTIES OBJECT_DEPENDS "${library}")
    add_library(${name} OBJECT "${script}" "${library}")
endfunction()
