# packaging.cmake: install rules and the Debian packages.
#
# `cmake --install` puts the program in bin, its manual page in
# share/man/man1, and (desktop/) its bash completion and nightly systemd
# user units; `cpack -G DEB` (run in the build tree) wraps the install tree
# in two packages: vururedu_<version>_<arch>.deb, the program with its
# terminal and headless displays, which needs nothing of a desktop, and,
# where the window display is built, vururedu-window_<version>_<arch>.deb
# with the window display and what puts it on a desktop (the menu entry,
# the icons, the AppStream metadata). Configure with
# -DCMAKE_INSTALL_PREFIX=/usr for packages that install under /usr.

include(GNUInstallDirs)

# Directories that the install makes are 0755 whatever the umask of the
# build, in the install tree and in the packages alike.
set(vururedu_directory_permissions
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vururedu_directory_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vururedu_directory_permissions})

install(TARGETS vururedu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The version is the project's (CMakeLists.txt); the manual page and the
# changelog's newest entry must name the same one.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/doc/vururedu.1 ${CMAKE_SOURCE_DIR}/doc/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/vururedu.1 man_title REGEX "^\\.TH " LIMIT_COUNT 1)
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/changelog changelog_head LIMIT_COUNT 1)
if(NOT man_title MATCHES "\"vururedu ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "doc/vururedu.1 names another version than ${PROJECT_VERSION}: ${man_title}")
endif()
if(NOT changelog_head MATCHES "^vururedu \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog's newest entry is not ${PROJECT_VERSION}: ${changelog_head}")
endif()

# Debian wants manual pages compressed; gzip -n keeps the archive the same
# from build to build (no name or time stamp inside).
set(VURUREDU_MAN_PAGE ${CMAKE_SOURCE_DIR}/doc/vururedu.1)
find_program(VURUREDU_GZIP gzip)
if(VURUREDU_GZIP)
  set(man_gz ${CMAKE_BINARY_DIR}/vururedu.1.gz)
  add_custom_command(
    OUTPUT ${man_gz}
    COMMAND ${VURUREDU_GZIP} -9 -n -c ${VURUREDU_MAN_PAGE} > ${man_gz}
    DEPENDS ${VURUREDU_MAN_PAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(vururedu_man ALL DEPENDS ${man_gz})
  install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${VURUREDU_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The documents. A plain `cmake --install` puts them in the documentation
# directory as they are; the Debian packages carry each one over 4 kB
# compressed, as Debian's tools compress them (gzip -9n: no name or time
# inside), and add what only a Debian package has: the copyright file in
# Debian's machine-readable form, the changelog in Debian's format (both in
# each package's own documentation directory) and the lintian override.
# Those are installed only for a component's own install, which cpack does
# (EXCLUDE_FROM_ALL); the plain documents are of a component that no
# package takes.
set(VURUREDU_WINDOW_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vururedu-window)
install(FILES ${CMAKE_SOURCE_DIR}/doc/catalog-format.md
              ${CMAKE_SOURCE_DIR}/doc/platform.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT plain_docs)

# The copyright file names the contact this build was configured with.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/doc/copyright)
file(READ ${CMAKE_SOURCE_DIR}/doc/copyright copyright_text)
string(REGEX REPLACE "\nUpstream-Contact: [^\n]*"
       "\nUpstream-Contact: ${VURUREDU_CONTACT}" copyright_text
       "${copyright_text}")
set(copyright_file ${CMAKE_BINARY_DIR}/debian/copyright)
file(CONFIGURE OUTPUT ${copyright_file} CONTENT "${copyright_text}")

set(debian_docs ${CMAKE_SOURCE_DIR}/doc/catalog-format.md
                ${CMAKE_SOURCE_DIR}/doc/platform.md)
set(debian_main_files ${copyright_file})
set(debian_window_files ${copyright_file})
if(VURUREDU_GZIP)
  set(debian_docs_gz "")
  foreach(doc ${debian_docs} ${CMAKE_SOURCE_DIR}/doc/changelog)
    get_filename_component(name ${doc} NAME)
    set(gz ${CMAKE_BINARY_DIR}/debian/${name}.gz)
    add_custom_command(
      OUTPUT ${gz}
      COMMAND ${VURUREDU_GZIP} -9 -n -c ${doc} > ${gz}
      DEPENDS ${doc}
      COMMENT "Compressing ${name}"
      VERBATIM)
    list(APPEND debian_docs_gz ${gz})
  endforeach()
  add_custom_target(vururedu_debian_docs ALL DEPENDS ${debian_docs_gz})
  list(APPEND debian_main_files ${debian_docs_gz})
  list(APPEND debian_window_files ${CMAKE_BINARY_DIR}/debian/changelog.gz)
else()
  list(APPEND debian_main_files ${debian_docs})
endif()
install(FILES ${debian_main_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT main EXCLUDE_FROM_ALL)
if(VURUREDU_WINDOW)
  install(FILES ${debian_window_files} DESTINATION ${VURUREDU_WINDOW_DOCDIR}
          COMPONENT window EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/vururedu-window.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME vururedu-window COMPONENT window EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vururedu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vururedu developers")
set(CPACK_PACKAGE_CONTACT ${VURUREDU_CONTACT})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main)
if(VURUREDU_WINDOW)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VURUREDU_HOMEPAGE})

set(CPACK_DEBIAN_MAIN_PACKAGE_NAME vururedu)
set(CPACK_DEBIAN_MAIN_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_MAIN_DESCRIPTION
    "catalog of every file on chosen drives, with ZIP and ARC members
vururedu walks the chosen drives (host directories mapped to the drive
letters C: to Z:) and writes a text catalog, NEBRO.DAT: one line per
directory, the capitalised 8.3 names of its files in sorted order, and
optionally the member names of .ZIP and .ARC archives. It is a small
dialog program that runs in a terminal, or headless from a script for
batch runs; a systemd user timer runs it every night with the saved
choices. The window display for a desktop is the package vururedu-window.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME vururedu-window)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "desktop window display of the vururedu file cataloguer
vururedu walks the chosen drives and writes a text catalog of their files
and of the members of their ZIP and ARC archives. This package lets it
draw its dialogs in a desktop window of its own (X11 or Wayland), in the
Windows 3.x look, and puts it in the desktop's menu with its icon.")

# With dpkg-shlibdeps the dependencies are those of the libraries each
# package really links, with their versions (libtinfo6 for the terminal
# display, libstdc++6, libc6; SDL2 and FreeType for the window display);
# without it, a fixed list names the same packages (and ncurses, which the
# terminal display is built against). The package check insists on
# libtinfo6.
find_program(VURUREDU_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VURUREDU_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS
      "libncursesw6, libtinfo6, libstdc++6, libgcc-s1, libc6")
  set(window_libraries
      ", libsdl2-2.0-0, libfreetype6, zlib1g, libstdc++6, libgcc-s1, libc6")
endif()
if(VURUREDU_WINDOW)
  set(CPACK_DEBIAN_MAIN_PACKAGE_SUGGESTS vururedu-window)
  # The exact version: the display is built against the program's own
  # platform layer. It cannot draw without the Helvetica bitmaps, at 100
  # dpi or else at 75 dpi, so the fonts are a dependency.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
      "vururedu (= ${PROJECT_VERSION})${window_libraries}, xfonts-100dpi | xfonts-75dpi")
endif()

# cpack gives every file in the packages, and the packages themselves, the
# time SOURCE_DATE_EPOCH names; the configure step fixed it (hardening.cmake)
# and cpack reads it from here, so a plain `cpack` gives the same packages
# from one commit wherever and whenever it is built.
set(VURUREDU_CPACK_CONFIG ${CMAKE_BINARY_DIR}/vururedu-cpack-config.cmake)
file(CONFIGURE OUTPUT ${VURUREDU_CPACK_CONFIG} CONTENT
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @VURUREDU_SOURCE_DATE_EPOCH@)
endif()
" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${VURUREDU_CPACK_CONFIG})

include(CPack)

# The manual page must render without a single warning in both formatters;
# any output at all fails the test.
if(VURUREDU_TESTS)
  find_program(VURUREDU_GROFF groff)
  find_program(VURUREDU_MANDOC mandoc)
  if(VURUREDU_GROFF)
    add_test(NAME manual_page_groff
             COMMAND ${VURUREDU_GROFF} -man -ww -z ${VURUREDU_MAN_PAGE})
    set_tests_properties(manual_page_groff PROPERTIES
                         FAIL_REGULAR_EXPRESSION ".")
  endif()
  if(VURUREDU_MANDOC)
    add_test(NAME manual_page_mandoc
             COMMAND ${VURUREDU_MANDOC} -T lint -W all ${VURUREDU_MAN_PAGE})
    set_tests_properties(manual_page_mandoc PROPERTIES
                         FAIL_REGULAR_EXPRESSION ".")
  endif()
endif()
