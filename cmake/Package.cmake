# The Debian package of the program (cpack -G DEB in the build folder): the
# files of cmake --install under /usr, and the runtime libraries it needs
# declared as its dependencies, read from the binary by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vtx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion program of the portable mercury-vapour analyser")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen, keyboard-driven terminal program for the portable mercury-vapour\nanalyser and its data logger: single readings and sampling runs over the serial\nline, logger programming and download, stored data shown, graphed and printed;\nvtx-export for CSV, JSON and pictures, and vtx-report for the exposure report\nof a survey against a limit, as a PDF.")
# Who answers for the package: set it to the real address when building a
# package to hand out (-DVTX_PACKAGE_MAINTAINER="Name <address>").
set(VTX_PACKAGE_MAINTAINER "VTX maintainers <vtx-maintainers@example.org>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(CPACK_PACKAGE_CONTACT "${VTX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The sound, picture and broker libraries are opened at their first use, so
# dpkg-shlibdeps does not see them: they are named here. Depends, not
# Recommends: without libasound the alarm tone falls back to the terminal
# bell, which an unattended run may not be heard by, and a package that
# keeps the alarm's sound must not lose it to --no-install-recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2 (>= 1.0.16), libpng16-16 (>= 1.6.2-1), libmosquitto1 (>= 1.6)")
# The terminal descriptions read at start-up (terminfo) come from
# ncurses-base, an essential package: it is on every system and not named.
# man-db shows the manual pages; a minimal system may have none.
# gpsd's client library is opened at its first use too, in survey mode
# only: without it a survey point has no position (the survey says why),
# and nothing else changes. Suggested, not recommended: a machine that runs
# gpsd has it already (gpsd depends on it), and as a recommendation it
# would bring the D-Bus daemon, enabled, to every installation. Its
# package is the one of the soname the build's libgps-dev gives.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "man-db, socat, ser2net, sox, libgps28")
# Without dpkg-shlibdeps the package would declare none of the libraries
# the programs link (libcairo2, the C++ runtime): cpack refuses instead.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageCheck.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
