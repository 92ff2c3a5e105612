# The Debian package, made by CPack's DEB generator from the install rules of packaging/.
# `make deb` configures a build of its own for it (prefix /usr, Debian's hardening flags).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvalis developers <packaging@orvalis.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orvalis.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "burn discs, author DVDs and convert them into video files")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvalis is a disc utility for the desktop. From one window it burns data\n\
discs, turns videos into a DVD-Video (burned, saved as an ISO image or kept\n\
as a VIDEO_TS folder), converts a DVD image or folder into an MP4, MKV, AVI\n\
or MOV file, images disks and partitions sector by sector, and keeps an HTML\n\
report of every job.\n\
.\n\
The command orvalis-cli runs the same jobs without a window.")

# The libraries the programs link come from dpkg-shlibdeps; the tools Orvalis runs and Qt's
# display plugins are not linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The crypto library is opened at run time rather than linked, so its package is named here too:
# the one that holds the library the build found.
set(crypto_package libssl3)
get_filename_component(crypto_library "${OPENSSL_CRYPTO_LIBRARY}" REALPATH)
execute_process(COMMAND dpkg-query -S "${crypto_library}" OUTPUT_VARIABLE crypto_owner
                ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(crypto_owner MATCHES "^([^:,]+)[:,]")
  set(crypto_package "${CMAKE_MATCH_1}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, dvdauthor, p7zip-full, qt6-qpa-plugins, ${crypto_package}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
