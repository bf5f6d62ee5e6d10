# Debian package of the desktop installation; scripts/package builds it with cpack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME settings-rx7430)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR KORVA)
set(CPACK_PACKAGE_CONTACT "KORVA technical support <support@korva.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Jumper setup and trim-pot calibration of the PCI-RX74-30(A) card")
# Lines of the long description stay below 80 columns with the space Debian puts before each.
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the card with its option jumpers, calibrates its converter with
live readings and lists the installed cards. Includes the hardware driver
library libKORDRV with its udev rule (group kordrv), kordrv-info, which
tells why a card cannot be reached, and a simulated card
(settings-rx7430-sim, kordrv-sim).")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Library dependencies from the binaries; the fonts the program shows its texts in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/kordrv/hw)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/deb/postinst
    ${CMAKE_CURRENT_LIST_DIR}/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The machine-readable copyright and the changelog, compressed as Debian wants it.
set(SETTINGS_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${SETTINGS_CHANGELOG}
    COMMAND gzip -9n < ${CMAKE_CURRENT_LIST_DIR}/doc/changelog > ${SETTINGS_CHANGELOG}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/doc/changelog)
add_custom_target(changelog ALL DEPENDS ${SETTINGS_CHANGELOG})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/doc/copyright ${SETTINGS_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/settings-rx7430)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(${CMAKE_CURRENT_LIST_DIR}/DesignerPackage.cmake)
include(CPack)
