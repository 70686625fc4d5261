# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Install rules and the Debian package.
#
#   cmake --install build --prefix /some/where     the program into bin/, its files into share/
#   cmake --build build --target package           build/pelmora_<version>_<arch>.deb
#
# The program reads mascot.bmp, maru1.bmp, maru1.wav and PELMORA.HLP by bare name from its current
# directory; they go to share/pelmora, and the desktop entry starts the program there (Path=).

include(GNUInstallDirs)

set(PELMORA_APP_ID io.github.pelmora.Pelmora)
set(PELMORA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora)

install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The help window's program; pelmora looks for it at ../libexec/pelmora/ from its own folder.
install(TARGETS pelmora-help RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pelmora)

install(FILES
  ${PROJECT_SOURCE_DIR}/assets/mascot.bmp
  ${PROJECT_SOURCE_DIR}/assets/maru1.bmp
  ${PROJECT_SOURCE_DIR}/assets/maru1.wav
  ${PROJECT_SOURCE_DIR}/assets/PELMORA.HLP
  DESTINATION ${PELMORA_DATA_DESTINATION})

# The desktop entry is written while installing, when its Path= and Exec= are known.
configure_file(${PROJECT_SOURCE_DIR}/packaging/install-desktop-entry.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/install-desktop-entry.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/packaging/install-desktop-entry.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${PELMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PELMORA_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PELMORA_APP_ID}.svg)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "Pelmora developers <pelmora@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/pelmora/pelmora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic drill for children on a ten-by-ten grid")
set(CPACK_PACKAGE_DESCRIPTION [[
Numbers stand down the left column and along the top row of a ten-by-ten
grid; the child writes the left number plus, minus or times the top number
into each of the hundred cells and presses Enter. Every answer is judged at
once, and when all hundred cells are right the drill ends with the score,
a reward picture and a chime.
.
Three operations (addition, subtraction, the times table) and two levels.
The texts of the window are in Japanese.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # pelmora_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the program links: Qt and the C++ runtime. It cannot see
# what is loaded at run time: SDL2, opened at the first chime (without it the chime fails with
# an error box), Qt's platform plugins (without them no window opens) and the IPA P Gothic face
# of the window (without it the Japanese texts take another face).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, qt6-qpa-plugins, fonts-ipafont-gothic")

include(CPack)
