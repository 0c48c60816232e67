# Install rules, manual pages and the Debian package. Included from the top CMakeLists.txt
# once the three programs are defined.
#
#   cmake --build build && (cd build && cpack -G DEB)   ->  build/glymark_VERSION_ARCH.deb
#   scripts/package.sh does the same from a fresh checkout.
include(GNUInstallDirs)

# Who answers for the package (its Maintainer field and the changelog's signature).
set(GLYMARK_MAINTAINER "GLYMARK team <glymark@example.org>" CACHE STRING
    "The Debian package's maintainer, as Name <address>")

# Installed directories are 0755 whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Manual pages: the sources in man/ carry the version as @PROJECT_VERSION@; they are
# installed gzip-compressed (-n: no name or time stamp, so the same page gives the same
# bytes), as Debian wants them.
set(GLYMARK_MAN_PAGES glymark glymark-export metersim)
set(GLYMARK_MAN_GZ)
foreach(page ${GLYMARK_MAN_PAGES})
  set(man_src ${CMAKE_SOURCE_DIR}/man/${page}.1.in)
  set(man_out ${CMAKE_BINARY_DIR}/man/${page}.1)
  configure_file(${man_src} ${man_out} @ONLY)
  add_custom_command(OUTPUT ${man_out}.gz
    COMMAND gzip -9nc ${man_out} > ${man_out}.gz
    DEPENDS ${man_src} ${man_out}
    COMMENT "Compressing the manual page ${page}(1)")
  list(APPEND GLYMARK_MAN_GZ ${man_out}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${GLYMARK_MAN_GZ})

# The Debian changelog, with the one version.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_target(deb_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

install(TARGETS glymark glymark-export metersim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${GLYMARK_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES FONT-LICENSE packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# metersim's scenario files, for metersim -s.
install(DIRECTORY tools/metersim/scenarios DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME glymark)

# The Debian package. Its dependencies are computed from the binaries (dpkg-shlibdeps);
# the binaries are stripped in the package only, the build keeps its debug information.


set(CPACK_PACKAGE_NAME glymark)
set(CPACK_PACKAGE_VENDOR "the GLYMARK team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download and keep the readings of a serial blood-glucose meter")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A full-screen text-mode program for the serial-port blood-glucose meters of
the METER family: it shows and sets the meter's settings and clock, downloads
its up to 250 readings, checks them, shows MIN, MAX and AVG, prints and plots
them, and keeps them in data files in the current directory.
.
Also included: glymark-export, which writes the data files as CSV, JSON,
Nightscout entries, a plain-text summary, a printable report for the clinic
(PDF, SVG or PNG) or a spreadsheet workbook (.xlsx), and metersim, a simulated
meter on a pseudo-terminal.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLYMARK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
