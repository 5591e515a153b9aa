# cmake -DBUILD=DIR -DSCRATCH=DIR -DPAGE=ON|OFF [-DBLANK_PAGE=FILE] -P installed_files.cmake
#
# Installs the build in BUILD under SCRATCH with the prefix /usr, then checks each file a user is
# given: the program, which runs from there; the manual pages in English and in Russian, compressed;
# the copyright file and the changelog; and where the engine is built (PAGE), the page without a
# run of its own, the same bytes as the build's.
file(REMOVE_RECURSE ${SCRATCH})
set(ENV{DESTDIR} ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(root ${SCRATCH}/usr)

set(missing)
foreach(file bin/hjsearch share/man/man1/hjsearch.1.gz share/man/ru/man1/hjsearch.1.gz
             share/doc/hjsearch/copyright share/doc/hjsearch/changelog.gz)
  if(NOT EXISTS ${root}/${file})
    list(APPEND missing /usr/${file})
  endif()
endforeach()
set(page ${root}/share/hjsearch/hjsearch.html)
if(PAGE AND NOT EXISTS ${page})
  list(APPEND missing /usr/share/hjsearch/hjsearch.html)
endif()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()
if(NOT PAGE AND EXISTS ${page})
  message(FATAL_ERROR "a build without the engine installed a page")
endif()

# The manual pages are gzip streams (a plain roff file named .gz is not read by man).
foreach(file share/man/man1/hjsearch.1.gz share/man/ru/man1/hjsearch.1.gz
             share/doc/hjsearch/changelog.gz)
  file(READ ${root}/${file} magic LIMIT 2 HEX)
  if(NOT magic STREQUAL "1f8b")
    message(FATAL_ERROR "/usr/${file} is not compressed with gzip")
  endif()
endforeach()
if(PAGE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BLANK_PAGE} ${page}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed page differs from the build's ${BLANK_PAGE}")
  endif()
endif()

execute_process(COMMAND ${root}/bin/hjsearch --version RESULT_VARIABLE status
                OUTPUT_VARIABLE version ERROR_VARIABLE error)
if(NOT status EQUAL 0 OR NOT version MATCHES "^hjsearch [0-9]")
  message(FATAL_ERROR "the installed program's --version: exit ${status}, \"${version}${error}\"")
endif()
