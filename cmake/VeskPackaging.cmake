# The Debian package: `./dev package` builds the program and runs CPack on what it installs.
# Dependencies are computed from the libraries the program links (dpkg-shlibdeps); only what
# is loaded at run time, and so invisible to that scan, is named here.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON) # packaging builds the program alone, not every test

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME db-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SQL client for PostgreSQL, MySQL/MariaDB and SQLite")
set(CPACK_PACKAGE_DESCRIPTION
    "A native desktop SQL client: saved connections, a schema browser, a SQL editor shared live\n"
    "with a team, confirmation before statements that change data, and a fast result grid.")
set(CPACK_PACKAGE_CONTACT "Database Client maintainers <db-client@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt opens its window through a platform plugin it loads at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, fonts-jetbrains-mono")
include(CPack)
