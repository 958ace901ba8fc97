# Turns the interface compiler's proxy INPUT into OUTPUT. The compiler gives a stub the twins of [call_as] methods only
# in the interface that declares one of them; in an interface that only inherits them, the stub would call the object's
# method with what the twin sent. Such interfaces get a table of the twins they inherit.
cmake_minimum_required(VERSION 3.25)
file(READ "${INPUT}" text)

# The twins that the compiler has made, as Interface::RemoteMethod.
string(REGEX MATCHALL "void __RPC_API [A-Za-z0-9_]+_Remote[A-Za-z0-9_]+_Thunk\\(" thunks "${text}")
set(twins "")
foreach(thunk IN LISTS thunks)
    string(REGEX REPLACE "^void __RPC_API ([A-Za-z0-9_]+)_Remote([A-Za-z0-9_]+)_Thunk\\($" "\\1::Remote\\2" twin
                         "${thunk}")
    list(APPEND twins "${twin}")
endforeach()

set(tableless "static const MIDL_SERVER_INFO ([A-Za-z0-9_]+)_ServerInfo =\n{\n    &Object_StubDesc,\n    0,\n")
string(APPEND tableless "    __MIDL_ProcFormatString.Format,\n    &[A-Za-z0-9_]+_FormatStringOffsetTable\\[-3\\],\n    0,\n")
string(REGEX MATCHALL "${tableless}" servers "${text}")
foreach(server IN LISTS servers)
    string(REGEX REPLACE "^static const MIDL_SERVER_INFO ([A-Za-z0-9_]+)_ServerInfo.*" "\\1" interface "${server}")
    # The procedures of the interface, in the order of its methods.
    string(FIND "${text}" "static const unsigned short ${interface}_FormatStringOffsetTable[] =" start)
    string(SUBSTRING "${text}" ${start} -1 offsets)
    string(FIND "${offsets}" "};" end)
    string(SUBSTRING "${offsets}" 0 ${end} offsets)
    string(REGEX MATCHALL "/\\* [A-Za-z0-9_]+::[A-Za-z0-9_]+ \\*/" methods "${offsets}")

    set(entries "")
    set(inherits FALSE)
    foreach(method IN LISTS methods)
        string(REGEX REPLACE "^/\\* ([A-Za-z0-9_]+::[A-Za-z0-9_]+) \\*/$" "\\1" method "${method}")
        if(method IN_LIST twins)
            string(REPLACE "::" "_" thunk "${method}")
            string(APPEND entries "    ${thunk}_Thunk,\n")
            set(inherits TRUE)
        else()
            string(APPEND entries "    0, /* ${method} */\n")
        endif()
    endforeach()
    if(NOT inherits)
        continue()
    endif()

    set(table "static const STUB_THUNK ${interface}_StubThunkTable[] =\n{\n${entries}};\n\n")
    string(REGEX REPLACE "    0,\n$" "    &${interface}_StubThunkTable[-3],\n" tabled "${server}")
    string(REPLACE "${server}" "${table}${tabled}" text "${text}")
endforeach()

# The text from the line that begins with HEAD to the end of its braces, empty when there is none.
function(read_table head result)
    string(FIND "${text}" "\n${head}" start)
    if(start LESS 0)
        set(${result} "" PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${text}" ${start} -1 table)
    string(FIND "${table}" "};" end)
    string(SUBSTRING "${table}" 0 ${end} table)
    set(${result} "${table}" PARENT_SCOPE)
endfunction()

# Every interface whose methods include a twin must now have the twin in its table, or the compiler's output has
# changed.
string(REGEX MATCHALL "static const unsigned short [A-Za-z0-9_]+_FormatStringOffsetTable\\[\\] =" tables "${text}")
foreach(table IN LISTS tables)
    string(REGEX REPLACE "^static const unsigned short ([A-Za-z0-9_]+)_FormatStringOffsetTable.*" "\\1" interface
                         "${table}")
    read_table("${table}" offsets)
    read_table("static const STUB_THUNK ${interface}_StubThunkTable[] =" thunks)
    foreach(twin IN LISTS twins)
        string(FIND "${offsets}" "/* ${twin} */" found)
        string(REPLACE "::" "_" thunk "${twin}")
        string(FIND "${thunks}" "    ${thunk}_Thunk," tabled)
        if(found GREATER_EQUAL 0 AND tabled LESS 0)
            message(FATAL_ERROR "${interface} inherits ${twin} but its stub's table of twins does not call it")
        endif()
    endforeach()
endforeach()

file(WRITE "${OUTPUT}" "${text}")
