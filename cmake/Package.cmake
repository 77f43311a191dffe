# The Debian package: `cpack -G DEB` in the build folder writes tutelio_<version>_<arch>.deb with what
# dist/linux installs under /usr.
set(CPACK_PACKAGE_NAME tutelio)
set(CPACK_PACKAGE_VENDOR "${TUTELIO_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Redazione del Documento Programmatico sulla Sicurezza (DPS)")
set(CPACK_PACKAGE_CONTACT "${TUTELIO_COMPANY_NAME} <assistenza@norvallo.it>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tutelio guida un'organizzazione nella redazione del DPS previsto dal Codice \
in materia di protezione dei dati personali (D.Lgs. 196/2003): una procedura guidata raccoglie i dati in un \
database, da cui il programma compone il DPS, le lettere di incarico e l'elenco degli utenti.")
# The libraries the executables link are found by dpkg-shlibdeps. What they only open at run time is not
# seen there and is named here: the engine itself (libfbclient loads it as a plugin), Qt's Italian texts,
# the SVG icon engine, the fallback icon theme and the fonts the documents and windows are laid out with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-server-core, qt6-translations-l10n, libqt6svg6, breeze-icon-theme, fonts-liberation2, fonts-dejavu-core, fonts-wine")
# A database shared by several computers lives on a Firebird server ([Database] in the settings).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.norvallo.it/tutelio")

include(CPack)
