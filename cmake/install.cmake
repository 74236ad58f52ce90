# Installation and the Debian package.
#
# The program lives in a private folder with its help file beside it, where
# the help path rule (program folder + program name + ".HLP") finds it, and
# a link on the PATH points there.

include(GNUInstallDirs)
set(KURVO_PRIVATE_DIR lib/kurvo)

# The driver check beside it, where the program looks for it.
install(TARGETS kurvo kurvo-driver-check RUNTIME DESTINATION ${KURVO_PRIVATE_DIR})
install(FILES ${KURVO_HELP_FILE} DESTINATION ${KURVO_PRIVATE_DIR})
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${KURVO_PRIVATE_DIR}/kurvo
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kurvo\" SYMBOLIC)")

install(TARGETS kurvo_example_driver LIBRARY DESTINATION ${KURVO_PRIVATE_DIR}/drivers)

# The command-line tools, each with its manual page.
set(KURVO_TOOLS qscope-listen kurvo-simulate kurvo-peaks)
install(TARGETS ${KURVO_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(page kurvo ${KURVO_TOOLS})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/resources/man/${page}.1.in ${source} @ONLY)
    set(packed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${packed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND gzip -9n -c ${source} > ${packed}
        DEPENDS ${source} VERBATIM)
    list(APPEND KURVO_PACKED_MAN_PAGES ${packed})
endforeach()
add_custom_target(kurvo_man_pages ALL DEPENDS ${KURVO_PACKED_MAN_PAGES})
install(FILES ${KURVO_PACKED_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Desktop entry, metainfo and the icon in the theme's sizes, drawn by the
# program's own picture code.
install(FILES resources/desktop/org.kurvo.Kurvo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(resources/desktop/org.kurvo.Kurvo.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/org.kurvo.Kurvo.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.kurvo.Kurvo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
add_executable(kurvo_icon_export commands/icon-export/main.cpp)
target_link_libraries(kurvo_icon_export PRIVATE kurvo_shell)
kurvo_include_folders(kurvo_icon_export commands/icon-export shell)
set(KURVO_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
add_custom_command(OUTPUT ${KURVO_ICON_DIR}/256x256/apps/kurvo.png
    COMMAND kurvo_icon_export ${KURVO_ICON_DIR}
    DEPENDS kurvo_icon_export VERBATIM)
add_custom_target(kurvo_icons ALL DEPENDS ${KURVO_ICON_DIR}/256x256/apps/kurvo.png)
install(DIRECTORY ${KURVO_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kurvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KURVO developers <kurvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cyclic voltammetry measurement on an AD/DA board")
set(CPACK_PACKAGE_DESCRIPTION "KURVO sweeps the electrode potential through an AD/DA board and \
draws the cell current against the potential live. It ships a simulated board, so it is \
fully usable without hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries are found by dpkg-shlibdeps; the platform plugin, the font that
# the Japanese interface needs and Qt's own Japanese texts are not linked, so
# they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
include(CPack)
