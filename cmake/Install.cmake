# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Install rules and the Debian package.
#
#   cmake --install build --prefix /some/where     the program into bin/, its files into share/
#   scripts/package.sh                              build-package/pelmora_<version>_<arch>.deb
#                                                   and pelmora-server_<version>_<arch>.deb
#
# Two packages: pelmora, the desktop program (the install rules' default component), and
# pelmora-server, the class's page as a system service (the "server" component).
#
# The program reads mascot.bmp, maru1.bmp, maru1.wav and PELMORA.HLP by bare name from its media
# folder: the current folder when it holds any of them, else share/pelmora beside its bin/. The
# desktop entry starts it in share/pelmora (Path=).

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME desktop)

set(PELMORA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora)

install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pelmora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
# The help window's program; pelmora looks for it at ../libexec/pelmora/ from its own folder.
install(TARGETS pelmora-help RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pelmora)
# The record window's module, loaded only with --record; pelmora finds it at the path that
# app/CMakeLists.txt computes from these same folders.
install(TARGETS pelmora-records LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/pelmora)

install(FILES
  ${PROJECT_SOURCE_DIR}/assets/mascot.bmp
  ${PROJECT_SOURCE_DIR}/assets/maru1.bmp
  ${PROJECT_SOURCE_DIR}/assets/maru1.wav
  ${PROJECT_SOURCE_DIR}/assets/PELMORA.HLP
  DESTINATION ${PELMORA_DATA_DESTINATION})

# The class's page, which pelmora-server serves from ../share/pelmora/web beside its bin/.
if(PELMORA_WEB_BUILT)
  install(DIRECTORY ${PELMORA_WEB_FOLDER}/ DESTINATION ${PELMORA_DATA_DESTINATION}/web COMPONENT server
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ) # the .wasm is no program
endif()

# The desktop entry is written while installing, when its Path= and Exec= are known.
configure_file(${PROJECT_SOURCE_DIR}/packaging/install-desktop-entry.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/install-desktop-entry.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/packaging/install-desktop-entry.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${PELMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and, for the package, its copyright file and changelog; gzipped as Debian wants
# them (-n: no name or time stamp in the header, so the same sources give the same package).
set(PELMORA_DOC_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/pelmora)
set(gzipped ${PROJECT_BINARY_DIR}/packaging/gzipped)
foreach(file pelmora.1 pelmora-server.1 changelog)
  add_custom_command(OUTPUT ${gzipped}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${file} ${gzipped}/${file}
    COMMAND gzip -9nf ${gzipped}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${file}
    VERBATIM)
endforeach()
add_custom_target(pelmora_docs ALL DEPENDS ${gzipped}/pelmora.1.gz ${gzipped}/pelmora-server.1.gz ${gzipped}/changelog.gz)
install(FILES ${gzipped}/pelmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${gzipped}/pelmora-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${gzipped}/changelog.gz
        DESTINATION ${PELMORA_DOC_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${gzipped}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/pelmora-server COMPONENT server)
# A short page for parents, under 4 kB: Debian keeps such documentation uncompressed.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.parents DESTINATION ${PELMORA_DOC_DESTINATION} RENAME README)

foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PELMORA_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PELMORA_APP_ID}.svg)

# The service: its unit and its configuration file. With the prefix /usr (the package's) the
# configuration is /etc/pelmora/server.conf; under any other prefix it stays inside the prefix,
# so that an install into a scratch folder writes nothing outside it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(PELMORA_CONFIG_DESTINATION /etc/pelmora)
else()
  set(PELMORA_CONFIG_DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/pelmora)
endif()
set(PELMORA_SERVER_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/pelmora-server)
set(PELMORA_SERVER_CONFIG ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pelmora/server.conf)
configure_file(${PROJECT_SOURCE_DIR}/packaging/pelmora-server.service.in
               ${PROJECT_BINARY_DIR}/packaging/pelmora-server.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/pelmora-server.service
        DESTINATION lib/systemd/system COMPONENT server) # where Debian looks, whatever the multiarch
install(FILES ${PROJECT_SOURCE_DIR}/packaging/server.conf DESTINATION ${PELMORA_CONFIG_DESTINATION} COMPONENT server)

# The Debian package, built by scripts/package.sh: the program alone, with Debian's hardening flags.
# The project has no public address yet: no homepage, and the Maintainer field, which a .deb must
# have, names an address under the reserved top-level domain .invalid, which no mail can reach
# (packaging/changelog names the same).
set(maintainer "Pelmora developers <maintainer@pelmora.invalid>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "${maintainer}")
# One package a component; each description's first line is its summary.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL desktop server)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME pelmora)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION [[
arithmetic drill for children on a ten-by-ten grid
Numbers stand down the left column and along the top row of a ten-by-ten
grid; the child writes the left number plus, minus or times the top number
into each of the hundred cells and presses Enter. Every answer is judged at
once, and when all hundred cells are right the drill ends with the score,
a reward picture and a chime.
.
Three operations (addition, subtraction, the times table) and two levels.
The window and its texts are in Japanese.]])
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pelmora-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION [[
arithmetic drill for children on a ten-by-ten grid - class server
The drill of the pelmora package as a page for a class's browsers
(Chromebooks, iPads, laptops), served by a system service. Every drill a
pupil finishes is filed in the class's PostgreSQL database, the same rows
the desktop program files, and the teacher's start reaches every page.
.
The service reads /etc/pelmora/server.conf: the class's database and the
address to listen on.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # pelmora_<version>_<arch>.deb, pelmora-server_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the program links: Qt (its X11 platform plugin is in
# libqt6gui6) and the C++ runtime. It cannot see what is loaded at run time: SDL2, opened at the
# first chime (without it the chime fails with an error box), and the IPA P Gothic face of the
# window (without it the Japanese texts take another face). Qt's Wayland plugin lets the window
# run natively on a Wayland desktop (without it, Qt needs XWayland). Qt SQL's SQLite driver, also
# loaded at run time, keeps the records of --record (without it the record window says the
# record file cannot be used). Qt's translations put the record window's file and print dialogs
# in the desktop's language (without them they are in English).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, fonts-ipafont-gothic, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The server: Qt SQL's PostgreSQL driver, loaded at run time (without it the database is never
# reached), adduser for its system user; the maintainer scripts make the user and start the unit.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt6sql6-psql, adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/pelmora-server/conffiles "/etc/pelmora/server.conf\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/packaging/pelmora-server/conffiles
  ${PROJECT_SOURCE_DIR}/packaging/pelmora-server/postinst
  ${PROJECT_SOURCE_DIR}/packaging/pelmora-server/prerm
  ${PROJECT_SOURCE_DIR}/packaging/pelmora-server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
