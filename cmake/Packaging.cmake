# Installation layout and the Debian package.
#   cmake --install <build> [--prefix DIR]   programs, man pages, example settings
#   cpack -G DEB   (in the build folder)     qide_2.0.0_<arch>.deb

include(GNUInstallDirs)

install(TARGETS qide qplc qpls RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian installs man pages compressed; gzip -n keeps the archive reproducible.
find_program(QIDE_GZIP gzip REQUIRED)
set(qide_man_pages qide qplc qpls)
set(qide_man_outputs)
foreach(page IN LISTS qide_man_pages)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${QIDE_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${page}.1 > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}.1
    VERBATIM)
  list(APPEND qide_man_outputs ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${qide_man_outputs})
install(FILES ${qide_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES doc/qide.ini README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME qide)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QIDE maintainers <maintainers@users.noreply.c-seed-c6636f00.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode IDE and compiler for QPL board scripts")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "text-mode IDE and compiler for QPL board scripts
 QIDE edits QPL sources (.qps) in up to ten windows with syntax colours,
 compiles them with its built-in single-pass compiler into executable
 modules (.qpx) for the Qorvan bulletin-board system, shows the first error
 with its line and column, and runs modules through the board program.
 .
 The package also holds qplc, the same compiler on the command line, and
 qpls, the compiler as a language server that gives editors speaking the
 Language Server Protocol the error while typing, signatures, completion and
 going to a declaration.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C++ runtime libraries the programs link against become Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The editors' support (editors/CMakeLists.txt): the Emacs start file is
# the only file in /etc, kept as a configuration file.
file(WRITE ${CMAKE_BINARY_DIR}/editors/conffiles "/etc/emacs/site-start.d/50qide.el\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/editors/conffiles)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "vim | neovim | emacs-nox, elpa-eglot")
include(CPack)
