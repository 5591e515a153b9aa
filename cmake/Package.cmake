# Installation of the manual pages, in English and in Russian, and of the copyright file and the
# changelog. The Debian package is built from debian/ by dpkg-buildpackage, which installs through
# these rules.
find_program(HJ_GZIP gzip REQUIRED)

# Compressed as Debian wants them: best compression, no name or time stamp inside.
function(hj_gzipped source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${HJ_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

set(HJ_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/hjsearch.1.gz)
set(HJ_RUSSIAN_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/ru/hjsearch.1.gz)
set(HJ_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/ru)
hj_gzipped(${PROJECT_SOURCE_DIR}/docs/hjsearch.1 ${HJ_MAN_PAGE})
hj_gzipped(${PROJECT_SOURCE_DIR}/docs/ru/hjsearch.1 ${HJ_RUSSIAN_MAN_PAGE})
hj_gzipped(${PROJECT_SOURCE_DIR}/debian/changelog ${HJ_CHANGELOG})
add_custom_target(hj_documents ALL DEPENDS ${HJ_MAN_PAGE} ${HJ_RUSSIAN_MAN_PAGE} ${HJ_CHANGELOG})

install(FILES ${HJ_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${HJ_RUSSIAN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${HJ_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
