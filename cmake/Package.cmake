# Installation of the manual page and the documents, and the Debian package that `cpack -G DEB`
# makes from the installed files: hjsearch_<version>_<arch>.deb with the stripped program, the
# gzipped manual page, the copyright file and the changelog.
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
set(HJ_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
hj_gzipped(${PROJECT_SOURCE_DIR}/docs/hjsearch.1 ${HJ_MAN_PAGE})
hj_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${HJ_CHANGELOG})
add_custom_target(hj_documents ALL DEPENDS ${HJ_MAN_PAGE} ${HJ_CHANGELOG})

install(FILES ${HJ_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${HJ_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hjsearch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the hjsearch authors")
set(CPACK_PACKAGE_CONTACT "hjsearch developers <hjsearch@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "modified Hooke-Jeeves pattern search under constraints, step by step")
# The long description, one paragraph in lines short enough for Debian's tools.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "hjsearch minimises the test function 3*x1^2 + 4*x1*x2 + 5*x2^2 under the"
       "constraints x1 >= 0, x2 >= 0 and x1 + x2 >= 4 by a modified Hooke-Jeeves"
       "pattern search, and shows every probe, pattern move, return to the base"
       "point and step reduction of it. Every number is carried in an emulated"
       "48-bit binary real, so the trace shows the same digits in every run."
       "The dialogue and the trace are in Russian; on a terminal the program"
       "drives the screen, and through pipes it writes a plain transcript.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Only the program's own files; the tests and benchmarks install nothing.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
