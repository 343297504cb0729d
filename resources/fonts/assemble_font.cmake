# Puts one font file into the assets: a WOFF2 file is copied as it is when the name asks for WOFF2,
# and unpacked to TrueType (sfnt) otherwise.
# Arguments: SOURCE (the package's file), OUTPUT (the asset's path), WOFF2_DECOMPRESS (the tool).
get_filename_component(folder "${OUTPUT}" DIRECTORY)
get_filename_component(stem "${OUTPUT}" NAME_WLE)
get_filename_component(extension "${OUTPUT}" LAST_EXT)
file(MAKE_DIRECTORY "${folder}")
if(extension STREQUAL ".woff2")
    file(COPY_FILE "${SOURCE}" "${OUTPUT}")
    return()
endif()
# woff2_decompress writes its result beside its input with the extension .ttf, so unpack a private
# copy in a scratch folder and move the result into place whole.
set(scratch "${folder}/.assembling-${stem}")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
file(COPY_FILE "${SOURCE}" "${scratch}/${stem}.woff2")
execute_process(COMMAND "${WOFF2_DECOMPRESS}" "${scratch}/${stem}.woff2" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT EXISTS "${scratch}/${stem}.ttf")
    message(FATAL_ERROR "Could not unpack ${SOURCE}")
endif()
file(RENAME "${scratch}/${stem}.ttf" "${OUTPUT}")
file(REMOVE_RECURSE "${scratch}")
