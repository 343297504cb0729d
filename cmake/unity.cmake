# The files of a test program or an application area compiled as one: they include the same headers and
# instantiate the same templates, which is most of the time each file alone takes. Helpers in two files'
# anonymous namespaces then meet, so each keeps a name of its own within its target (an overload of
# another file's helper would be called in its place). The engine's libraries stay one file at a time
# outside the sanitizer build, so that what the compiler may inline into the pixel loops of the program
# people use does not depend on which files sit together.
function(rirazovar_unity target)
    if(RIRAZOVAR_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    endif()
endfunction()

# GCC warns of a class that holds a type of its file's anonymous namespace once that file is compiled
# inside another: a test class's helper, or an engine class's private state.
function(rirazovar_unity_allow_file_types target)
    if(RIRAZOVAR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
