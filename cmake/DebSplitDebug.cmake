# CPack pre-build script: strips the program and its libraries in the package's staging tree
# and moves their debug information into the debug package, as separate files named by
# build-id the way Debian does. The debugger and the exception report's stack resolver
# (libbacktrace) both look for /usr/lib/debug/.build-id/xx/yyyy.debug, so the stripped program
# still names functions and source lines once ruduroz-dbg is installed.
#
# Only the package is split: `cmake --install` keeps whole binaries, whose debug files would lie
# where no resolver looks.

# The staging tree holds one folder per package: program (ruduroz) and dbg (ruduroz-dbg).
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(program_dir "${root}/program${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_ZAV_PROGRAM_DIR}")
set(debug_dir "${root}/dbg/usr/lib/debug/.build-id")

function(zav_run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${ARGN}: ${err}")
    endif()
endfunction()

# Every ELF file of the program's folder: the program and its libraries.
file(GLOB candidates LIST_DIRECTORIES false "${program_dir}/*")
set(binaries)
foreach(candidate IN LISTS candidates)
    file(READ "${candidate}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${candidate}")
        list(APPEND binaries "${candidate}")
    endif()
endforeach()
if(NOT binaries)
    message(FATAL_ERROR "no program in ${program_dir}")
endif()

foreach(binary IN LISTS binaries)
    get_filename_component(name "${binary}" NAME)
    execute_process(COMMAND env LC_ALL=C "${CPACK_ZAV_READELF}" -n "${binary}" OUTPUT_VARIABLE notes)
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "${binary} has no build-id")
    endif()
    set(debug_file "${debug_dir}/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
    file(MAKE_DIRECTORY "${debug_dir}/${CMAKE_MATCH_1}")
    zav_run("${CPACK_ZAV_OBJCOPY}" --only-keep-debug --compress-debug-sections "${binary}" "${debug_file}")
    file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    # Debian's strip options: libraries keep the symbols that linking needs, the program keeps none.
    if(name MATCHES "\\.so$")
        set(strip_mode --strip-unneeded)
    else()
        set(strip_mode --strip-all)
    endif()
    zav_run("${CPACK_ZAV_STRIP}" ${strip_mode} --remove-section=.comment --remove-section=.note "${binary}")
    zav_run("${CPACK_ZAV_OBJCOPY}" "--add-gnu-debuglink=${debug_file}" "${binary}")
endforeach()
