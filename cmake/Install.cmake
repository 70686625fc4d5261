# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Install rules and the Debian package.
#
#   cmake --install build --prefix /some/where     the program into bin/, its files into share/
#   scripts/package.sh                              build-package/pelmora_<version>_<arch>.deb
#
# The program reads mascot.bmp, maru1.bmp, maru1.wav and PELMORA.HLP by bare name from its media
# folder: the current folder when it holds any of them, else share/pelmora beside its bin/. The
# desktop entry starts it in share/pelmora (Path=).

include(GNUInstallDirs)

set(PELMORA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora)

install(TARGETS pelmora pelmora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
  install(DIRECTORY ${PELMORA_WEB_FOLDER}/ DESTINATION ${PELMORA_DATA_DESTINATION}/web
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
install(FILES ${gzipped}/pelmora.1.gz ${gzipped}/pelmora-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${gzipped}/changelog.gz
        DESTINATION ${PELMORA_DOC_DESTINATION})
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

# The Debian package, built by scripts/package.sh: the program alone, with Debian's hardening flags.
# The project has no public address yet: no homepage, and the Maintainer field, which a .deb must
# have, names an address under the reserved top-level domain .invalid, which no mail can reach
# (packaging/changelog names the same).
set(maintainer "Pelmora developers <maintainer@pelmora.invalid>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic drill for children on a ten-by-ten grid")
set(CPACK_PACKAGE_DESCRIPTION [[
Numbers stand down the left column and along the top row of a ten-by-ten
grid; the child writes the left number plus, minus or times the top number
into each of the hundred cells and presses Enter. Every answer is judged at
once, and when all hundred cells are right the drill ends with the score,
a reward picture and a chime.
.
Three operations (addition, subtraction, the times table) and two levels.
The window and its texts are in Japanese.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # pelmora_<version>_<arch>.deb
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

include(CPack)
