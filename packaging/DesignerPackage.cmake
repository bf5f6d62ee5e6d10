# The Qt Designer plugin as a package of its own (component "designer"), so that the program's
# package does not pull in the designer. Everything else stays in the program's package, whose
# name, files, dependencies and maintainer scripts are those set before this file.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified designer)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
# (Both packages take their first description line from CPACK_PACKAGE_DESCRIPTION_SUMMARY.)
set(CPACK_COMPONENT_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Per package: the group and udev scripts belong to the program only.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_CONTROL_EXTRA ${CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA})
unset(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA)

set(CPACK_DEBIAN_DESIGNER_PACKAGE_NAME ${CPACK_PACKAGE_NAME}-designer)
set(CPACK_DEBIAN_DESIGNER_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DESIGNER_PACKAGE_DEPENDS "")  # only the Qt libraries found in the plugin
set(CPACK_DEBIAN_DESIGNER_PACKAGE_ENHANCES designer-qt6)
set(CPACK_COMPONENT_DESIGNER_DESCRIPTION
    "The Qt Designer plugin of the setup program: the board image, option panel,
jumper, highlight spot and setup supporter in Designer's widget box (group Setup
Controls), so that the program's card page form can be opened and edited there.")
