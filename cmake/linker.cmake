# GNU gold links the programs several times faster than the default BFD linker (a test program in under
# a second instead of about five), which counts on a build machine of two cores.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=gold)
endif()
