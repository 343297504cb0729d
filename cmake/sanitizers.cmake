# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build. Every report aborts the test
# that made it, so a sanitizer finding always fails the run.
if(RIRAZOVAR_SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${sanitizer_flags})
    add_link_options(${sanitizer_flags})
endif()
