# `make package`: one Debian package of the program, its kits, its add-on and
# its data, built with CPack from an install under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME moteswarm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Moteswarm developers")
set(CPACK_PACKAGE_CONTACT ${MOTESWARM_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "swarm of sparks screen saver")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    usr/${MOTESWARM_PRIVATE_LIBDIR}) # relative to the staging root
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The kits draw their text in DejaVu Sans, a file no library links to,
# through FreeType, which they load only when they draw text; the libraries
# found above are added to these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libfreetype6 (>= 2.6)")
# CPack puts the summary first and indents the rest as dpkg wants.
set(CPACK_PACKAGE_DESCRIPTION "A swarm of coloured sparks on a black screen: each spark pushes the others
away, or pulls them in, and leaves a trail that fades to black behind it.

The package holds the moteswarm program, which runs the Moteswarm
screen-saver add-on on Linux, the add-on itself and the kits library it is
written against, private to the program.")

include(CPack)
