# Install layout. debian/ builds the Debian package from it; `cmake --install` makes the same tree
# under any prefix.
#
# Program and libraries share one program folder, lib/ruduroz, exactly as they share bin/ in the
# build tree: the program finds its libraries through RUNPATH $ORIGIN and its GUI library through
# its own real path, so the folder can live anywhere. bin/ruduroz is a relative symlink into it,
# which keeps a DESTDIR or dpkg --root tree working. The help page, data rather than code, lies in
# share/ruduroz; the program looks for it beside itself first (the build tree, a copied folder),
# then there (src/core/platform/HelpFile.cpp knows this layout).

set(ZAV_PROGRAM_DIR lib/ruduroz)
set(ZAV_DATA_DIR share/ruduroz)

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
install(FILES ${ZAV_HELP_SOURCE} DESTINATION ${ZAV_DATA_DIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ../${ZAV_PROGRAM_DIR}/Ruduroz ${CMAKE_BINARY_DIR}/install-links/ruduroz SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-links/ruduroz DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/data/ruduroz.desktop DESTINATION share/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION share/icons)
install(FILES ${CMAKE_SOURCE_DIR}/data/example.ruduroz.Ruduroz.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/man/ruduroz.1 DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/man/ruduroz.de.1 DESTINATION share/man/de/man1 RENAME ruduroz.1)
