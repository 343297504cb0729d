# The files of a test program or an application area compiled as one: they include the same headers and
# instantiate the same templates, which is most of the time each file alone takes. Helpers in two files'
# anonymous namespaces then meet, so each keeps a name of its own within its target (an overload of
# another file's helper would be called in its place). The engine's libraries stay one file at a time,
# so that what the compiler may inline into its pixel loops does not depend on which files sit together.
function(rirazovar_unity target)
    if(RIRAZOVAR_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    endif()
endfunction()
