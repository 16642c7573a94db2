# The Debian package: `cpack -G DEB` in a Release build tree makes tinct_<version>_amd64.deb
# from the install rules of the two programs and their desktop files.

# tinct_man_page(NAME): resources/NAME.1.in with the project's version filled in, compressed as
# Debian keeps manual pages (gzip -9n: no name or time stamp, so builds stay byte-identical).
function(tinct_man_page name)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/resources/${name}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nfk ${page} DEPENDS ${page} VERBATIM)
  add_custom_target(${name}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# tinct_install_program(TARGET): installs the program into bin without the compiler's .comment
# notes, which Debian's own stripping removes and CPack's leaves.
function(tinct_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)")
endfunction()

# The hardening Debian builds its packages with: checked string and memory calls, and the
# relocations made read-only at start-up. Release builds only; the sanitizer builds have their own.
add_compile_definitions($<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
add_link_options($<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)

set(TINCT_PACKAGE_MAINTAINER "Tinct developers <tinct@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tinct)
set(CPACK_PACKAGE_VENDOR Tinct)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "recolour palette images by swapping colour ramps")
# One string: a semicolon in it would split it into a list.
set(CPACK_PACKAGE_DESCRIPTION [[Tinct recolours palette images, small character sprites mostly, by swapping
one 13-shade colour ramp of the image's palette for another. The window (in
Japanese) opens BMP and PNG files, shows the result enlarged and saves it as
BMP or PNG, and tinct-cli does the same for batches of files.]])
set(CPACK_STRIP_FILES ON)
# Debian asks every package for its copyright and licence and for a changelog, in the package's
# documentation folder; the changelog, compressed as Debian keeps it, names the project's version.
install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian reads wrongly in the programs, each with its reason in the file.
install(FILES ${PROJECT_SOURCE_DIR}/resources/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tinct)
set(TINCT_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/resources/changelog.in ${TINCT_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${TINCT_CHANGELOG}.gz COMMAND gzip -9nfk ${TINCT_CHANGELOG}
  DEPENDS ${TINCT_CHANGELOG} VERBATIM)
add_custom_target(tinct_changelog ALL DEPENDS ${TINCT_CHANGELOG}.gz)
install(FILES ${TINCT_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tinct_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TINCT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps. Qt finds its platform plugins at run
# time, which no linker sees: without qt6-qpa-plugins the window cannot open on any display.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The window's captions are Japanese and drawn in these faces; Qt's dialogue texts for the
# desktop's language come with the translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-translations-l10n")

include(CPack)
