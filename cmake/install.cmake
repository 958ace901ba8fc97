# What a user needs: the three DLLs, the header, and the IDL and type library for other languages.
install(TARGETS ZelTavrix ZelToolkit ZelConvertImage LIBRARY DESTINATION bin)
install(FILES "${CMAKE_BINARY_DIR}/include/ZelTavrix.h" DESTINATION include)
install(FILES "${CMAKE_BINARY_DIR}/interfaces/zel_type_library.tlb" DESTINATION lib RENAME ZelTavrix.tlb)
foreach(idl ZelTavrix marshalling types client board server)
    install(FILES "${PROJECT_SOURCE_DIR}/interfaces/${idl}.idl" DESTINATION idl)
endforeach()
