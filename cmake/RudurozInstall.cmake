# Install layout and Debian package.
#
# Program, libraries and help page share one program folder, lib/ruduroz, exactly as they
# share bin/ in the build tree: the program finds its libraries through RPATH $ORIGIN and its
# help page and GUI library through its own real path, so the folder can live anywhere.
# bin/ruduroz is a relative symlink into it, which keeps a DESTDIR or dpkg --root tree working.
#
# Two Debian packages: ruduroz, and ruduroz-dbg with the debug information that the package
# build splits off the program and its libraries.

set(ZAV_PROGRAM_DIR lib/ruduroz)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

# F1 must find the help page from the build tree too (./run starts bin/Ruduroz).
set(ZAV_HELP_SOURCE ${CMAKE_SOURCE_DIR}/src/gui/editor/hilfe.html)
set(ZAV_HELP_BUILD ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/hilfe.html)
add_custom_command(
    OUTPUT ${ZAV_HELP_BUILD}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZAV_HELP_SOURCE} ${ZAV_HELP_BUILD}
    DEPENDS ${ZAV_HELP_SOURCE}
    COMMENT "Copying hilfe.html beside the program")
add_custom_target(ruduroz_help ALL DEPENDS ${ZAV_HELP_BUILD})
add_dependencies(Ruduroz ruduroz_help)

install(TARGETS Ruduroz ruduroz_core ruduroz_gui ruduroz_calendar
    RUNTIME DESTINATION ${ZAV_PROGRAM_DIR}
    LIBRARY DESTINATION ${ZAV_PROGRAM_DIR})
install(FILES ${ZAV_HELP_SOURCE} DESTINATION ${ZAV_PROGRAM_DIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ../${ZAV_PROGRAM_DIR}/Ruduroz ${CMAKE_BINARY_DIR}/install-links/ruduroz SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-links/ruduroz DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/data/ruduroz.desktop DESTINATION share/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION share/icons)

install(FILES ${CMAKE_SOURCE_DIR}/data/example.ruduroz.Ruduroz.metainfo.xml DESTINATION share/metainfo)

# Manual pages and the Debian changelog are installed compressed, as Debian's tools would.
set(ZAV_GZIPPED_DIR ${CMAKE_BINARY_DIR}/gzipped)
function(zav_gzip source output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZAV_GZIPPED_DIR}
        COMMAND gzip -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()
zav_gzip(${CMAKE_SOURCE_DIR}/data/man/ruduroz.1 ${ZAV_GZIPPED_DIR}/ruduroz.1.gz)
zav_gzip(${CMAKE_SOURCE_DIR}/data/man/ruduroz.de.1 ${ZAV_GZIPPED_DIR}/ruduroz.de.1.gz)
zav_gzip(${CMAKE_SOURCE_DIR}/data/debian/changelog ${ZAV_GZIPPED_DIR}/changelog.gz)
add_custom_target(ruduroz_docs ALL DEPENDS
    ${ZAV_GZIPPED_DIR}/ruduroz.1.gz ${ZAV_GZIPPED_DIR}/ruduroz.de.1.gz ${ZAV_GZIPPED_DIR}/changelog.gz)
install(FILES ${ZAV_GZIPPED_DIR}/ruduroz.1.gz DESTINATION share/man/man1)
install(FILES ${ZAV_GZIPPED_DIR}/ruduroz.de.1.gz DESTINATION share/man/de/man1 RENAME ruduroz.1.gz)
set(ZAV_PACKAGE_DOCS ${ZAV_GZIPPED_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/data/debian/copyright)
install(FILES ${ZAV_PACKAGE_DOCS} DESTINATION share/doc/ruduroz)
install(FILES ${ZAV_PACKAGE_DOCS} DESTINATION share/doc/ruduroz-dbg COMPONENT dbg)

# The package ships stripped binaries; ruduroz-dbg has their debug information as separate
# files under /usr/lib/debug/.build-id, where the debugger and the exception report's stack
# resolver find them.
set(CPACK_ZAV_PROGRAM_DIR ${ZAV_PROGRAM_DIR})
set(CPACK_ZAV_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_ZAV_STRIP ${CMAKE_STRIP})
set(CPACK_ZAV_READELF ${CMAKE_READELF})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebSplitDebug.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebDropLdconfig.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dbg)
set(CPACK_PACKAGE_NAME ruduroz)
set(CPACK_PACKAGE_VENDOR "ZAV Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZAV Software <${ZAV_SUPPORT_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each description's first line is the package's summary; an empty common summary keeps CPack
# from putting the project's name in front of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ruduroz)
string(CONCAT CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "appointment reminder with a German user interface\n"
    "ZAV Ruduroz keeps two lists of appointments, yearly ones such as birthdays and\n"
    "one-time ones, and reminds of them a chosen number of days ahead, optionally\n"
    "at every login. Its user interface and help page are in German.")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# F1 opens the help page with the desktop's default handler; with the debug information the
# error log's call stacks name functions and source lines; the reminders' sound on Wayland
# reaches a PulseAudio or PipeWire desktop through libcanberra's PulseAudio driver.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "xdg-utils, ruduroz-dbg (= ${PROJECT_VERSION}), libcanberra-pulse")

set(CPACK_DEBIAN_DBG_PACKAGE_NAME ruduroz-dbg)
string(CONCAT CPACK_DEBIAN_DBG_DESCRIPTION
    "debug information for ZAV Ruduroz\n"
    "The debug information of the ZAV Ruduroz program and its libraries. With it the\n"
    "error log and the debugger name the functions and source lines of a call stack.")
set(CPACK_DEBIAN_DBG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DBG_PACKAGE_DEPENDS "ruduroz (= ${PROJECT_VERSION})")
include(CPack)
