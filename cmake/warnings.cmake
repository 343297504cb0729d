# Warnings for every target of the project; third-party headers come in as system headers.
add_library(rirazovar_warnings INTERFACE)
target_compile_options(rirazovar_warnings INTERFACE -Wall -Wextra)
if(RIRAZOVAR_WERROR)
    target_compile_options(rirazovar_warnings INTERFACE -Werror)
endif()
