# The Debian package of the program (cpack -G DEB in the build folder): the
# files of cmake --install under /usr, and the runtime libraries it needs
# declared as its dependencies, read from the binary by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vtx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion program of the portable mercury-vapour analyser")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen, keyboard-driven terminal program for the portable mercury-vapour\nanalyser and its data logger: single readings and sampling runs over the serial\nline, logger programming and download, stored data shown, graphed and printed;\nvtx-export for CSV, JSON and pictures, and vtx-report for the exposure report\nof a survey against a limit, as a PDF.")
set(CPACK_PACKAGE_CONTACT "VTX maintainers <vtx@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The terminal descriptions ncurses reads at start-up.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ncurses-base")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "socat, ser2net, sox")
set(CPACK_GENERATOR DEB)
include(CPack)
