# The Debian package: manual pages, the software catalogue entry, the
# copyright file and the changelog installed beside the programs, and CPack
# set up so that `cmake --build build --target package` writes
# seitseman_VERSION_ARCH.deb into the build folder. Included by the top
# CMakeLists.txt before its own install rules.

set(SEITSEMAN_MAINTAINER "Seitsemän developers <seitseman@example.org>" CACHE STRING
    "The package's maintainer, name and address")
# The date of the release, as the Debian changelog and the catalogue entry want it.
set(SEITSEMAN_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")
set(SEITSEMAN_RELEASE_DATE_ISO "2026-12-13")

# Installed folders are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(packaging_in ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(VERSION ${PROJECT_VERSION})
set(MAINTAINER ${SEITSEMAN_MAINTAINER})
set(RELEASE_DATE ${SEITSEMAN_RELEASE_DATE_RFC2822})
configure_file(${packaging_in}/changelog ${packaging_out}/changelog @ONLY)
configure_file(${packaging_in}/seitseman.metainfo.xml ${packaging_out}/fi.seitseman.seitseman.metainfo.xml @ONLY)

# Manual pages and the changelog compressed as Debian wants them: gzip -9n,
# no name or time stored, so the same bytes on every build.
set(gzipped)
foreach(page seitseman.6 seitseman-material.1 seitseman-pzx.1 seitseman-meshedit.1)
  configure_file(${packaging_in}/${page} ${packaging_out}/${page} @ONLY)
endforeach()
foreach(file seitseman.6 seitseman-material.1 seitseman-pzx.1 seitseman-meshedit.1 changelog)
  add_custom_command(
    OUTPUT ${packaging_out}/${file}.gz
    COMMAND gzip -9n -c ${packaging_out}/${file} > ${packaging_out}/${file}.gz
    DEPENDS ${packaging_out}/${file}
    VERBATIM)
  list(APPEND gzipped ${packaging_out}/${file}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${gzipped})

install(FILES ${packaging_out}/seitseman.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging_out}/seitseman-material.1.gz ${packaging_out}/seitseman-pzx.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(SEITSEMAN_DESKTOP)
  install(FILES ${packaging_out}/seitseman-meshedit.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging_out}/fi.seitseman.seitseman.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
install(FILES ${packaging_in}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A package of its own making (no Debian revision) keeps its changelog as changelog.gz.
install(FILES ${packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seitseman)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SEITSEMAN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show in seven parts")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Seitsemän (Finnish for seven) is a real-time audiovisual show:
seven software-rendered parts on a 320 x 200 screen with a 256-colour
palette, over a looping tracker module. Every pixel is computed by the
CPU, and all of its pictures and its music are made from code. It runs
in a window or full screen, and headless for capture to video.
.
The package holds the show with its data, the material generator that
makes that data, and two tools for material of one's own: a picture
tool and a morph mesh editor.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
