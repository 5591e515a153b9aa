# Makes the C++ source that holds the page's text, from the page's files; run as
#   cmake -DHTML=page.html -DSTYLE=page.css -DSCRIPTS=a.js|b.js|... -DOUTPUT=out.cpp
#         [-DWORDS=words.json] [-DENGINE=hjengine.js -DMODULE=hjengine.wasm.b64]
#         [-DBLANK=hjsearch.html -DVERSION=1.0] [-DMINIFIED=ON] -P embed_page.cmake
# (the scripts separated by "|", in the order the page runs them). The engine, when given, is the
# first script, in an element of id "hj-engine", followed by its module (gzip-compressed, in
# base64) in a data element of id "hj-module", which is not run and so not in the policy. With
# BLANK the page without a run of its own is written there too: its data names the version only.
#
# The HTML holds four marks, each once: @POLICY@ (the content security policy's text), @STYLE@
# (the style element's text), @DATA@ (where the writer puts the run's data) and @SCRIPTS@ (one script
# element per script file). With MINIFIED the scripts are embedded as they are (terser has made
# them small, cmake/minify_scripts.js); else they go without their comment lines, the lines whose
# first text is "//", and without their lines' leading blanks (so no template literal may span
# lines). The policy allows the style
# and each script by the SHA-256 of its element's text, so the page runs only the texts it was
# built with. The text before @DATA@ and
# the text after it become kHead and kTail, each a list of raw string literals cut at line ends.
# With WORDS, the catalogue of the page's texts (JSON), the HTML holds a fifth mark, @WORDS@, where
# it goes, in a data element that is not run.
cmake_minimum_required(VERSION 3.25)

foreach(var HTML STYLE SCRIPTS OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_page.cmake: ${var} is not given")
  endif()
endforeach()

# A text placed in an element must not end it early, nor end the literal that holds it, nor hold
# one of the page's marks.
function(check_literal text name)
  string(FIND "${text}" ")HJPAGE\"" at)
  if(at GREATER_EQUAL 0)
    message(FATAL_ERROR "${name} holds \")HJPAGE\"\", which would end its literal")
  endif()
endfunction()
function(check_text text name)
  check_literal("${text}" "${name}")
  string(TOLOWER "${text}" lower)
  foreach(bad "</script" "</style" "<!--")
    string(FIND "${lower}" "${bad}" at)
    if(at GREATER_EQUAL 0)
      message(FATAL_ERROR "${name} holds \"${bad}\", which would end its element early")
    endif()
  endforeach()
  foreach(mark @POLICY@ @STYLE@ @DATA@ @SCRIPTS@ @WORDS@)
    string(FIND "${text}" "${mark}" at)
    if(at GREATER_EQUAL 0)
      message(FATAL_ERROR "${name} holds the page's mark ${mark}")
    endif()
  endforeach()
endfunction()

# The base64 of the bytes of a text of hexadecimal digits.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(i 0)
  while(i LESS length)
    math(EXPR left "${length} - ${i}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${i} ${take} group)
    # The group's 1 to 3 bytes, padded with zero bytes to three.
    math(EXPR pad "(6 - ${take}) * 4")
    math(EXPR value "0x${group} << ${pad}")
    math(EXPR chars "${take} / 2 + 1")
    foreach(k 0 1 2 3)
      if(k LESS chars)
        math(EXPR index "(${value} >> (18 - 6 * ${k})) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 c)
        string(APPEND result "${c}")
      else()
        string(APPEND result "=")
      endif()
    endforeach()
    math(EXPR i "${i} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The CSP source that allows an element's text.
function(hash_source text out)
  string(SHA256 hex "${text}")
  hex_to_base64("${hex}" base64)
  set(${out} "'sha256-${base64}'" PARENT_SCOPE)
endfunction()

# The text as C++ raw string literals, one a line, each of at most `limit` bytes, cut after a line
# end where there is one and never inside a character of several bytes.
function(literals text out)
  set(limit 16000)
  set(result "")
  set(rest "${text}")
  string(LENGTH "${rest}" length)
  while(length GREATER 0)
    if(length LESS_EQUAL limit)
      set(cut ${length})
    else()
      string(SUBSTRING "${rest}" 0 ${limit} piece)
      string(FIND "${piece}" "\n" newline REVERSE)
      if(newline GREATER_EQUAL 0)
        math(EXPR cut "${newline} + 1")
      else()
        # A long line: cut before a byte that begins a character (below 0x80 or from 0xC0).
        set(cut ${limit})
        while(cut GREATER 0)
          string(SUBSTRING "${rest}" ${cut} 1 byte)
          string(HEX "${byte}" code)
          if(code STRLESS "80" OR NOT code STRLESS "c0")
            break()
          endif()
          math(EXPR cut "${cut} - 1")
        endwhile()
      endif()
    endif()
    string(SUBSTRING "${rest}" 0 ${cut} chunk)
    string(SUBSTRING "${rest}" ${cut} -1 rest)
    string(APPEND result "    R\"HJPAGE(${chunk})HJPAGE\",\n")
    math(EXPR length "${length} - ${cut}")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${HTML}" html)
file(READ "${STYLE}" style)
check_literal("${html}" "${HTML}")
check_text("${style}" "${STYLE}")
set(marks @POLICY@ @STYLE@ @DATA@ @SCRIPTS@)
if(DEFINED WORDS)
  list(APPEND marks @WORDS@)
endif()
foreach(mark IN LISTS marks)
  string(FIND "${html}" "${mark}" first)
  string(FIND "${html}" "${mark}" last REVERSE)
  if(first LESS 0 OR NOT first EQUAL last)
    message(FATAL_ERROR "${HTML} must hold ${mark} once")
  endif()
endforeach()

# The text of the style element and of each script element is a line end and the file.
set(style "\n${style}")
hash_source("${style}" style_source)
set(script_sources "")
set(script_elements "")
string(REPLACE "|" ";" script_files "${SCRIPTS}")
if(DEFINED ENGINE AND NOT ENGINE STREQUAL "")
  list(PREPEND script_files "${ENGINE}")
endif()
foreach(file IN LISTS script_files)
  file(READ "${file}" script)
  check_text("${script}" "${file}")
  set(element_text "\n${script}")
  # Without its comment lines and its lines' leading blanks, a quarter of its bytes; a "//" after
  # code on its line stays, as it may be in a string.
  if(NOT MINIFIED AND NOT (DEFINED ENGINE AND file STREQUAL ENGINE))
    string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" element_text "${element_text}")
    string(REGEX REPLACE "\n[ \t]+" "\n" element_text "${element_text}")
  endif()
  hash_source("${element_text}" source)
  string(APPEND script_sources " ${source}")
  if(script_elements)
    string(APPEND script_elements "\n")
  endif()
  if(DEFINED ENGINE AND file STREQUAL ENGINE)
    file(READ "${MODULE}" module)
    if(NOT module MATCHES "^[A-Za-z0-9+/=]+$")
      message(FATAL_ERROR "${MODULE} is not base64")
    endif()
    string(APPEND script_elements "<script id=\"hj-engine\">${element_text}</script>\n"
           "<script type=\"application/octet-stream\" id=\"hj-module\">${module}</script>")
  else()
    string(APPEND script_elements "<script>${element_text}</script>")
  endif()
endforeach()

# A worker made from a Blob runs the search, so that a long run never holds the page.
set(policy "default-src 'none'; script-src${script_sources} 'wasm-unsafe-eval'; style-src ${style_source}; worker-src blob:")
string(REPLACE "@POLICY@" "${policy}" html "${html}")
string(REPLACE "@STYLE@" "${style}" html "${html}")
string(REPLACE "@SCRIPTS@" "${script_elements}" html "${html}")
if(DEFINED WORDS)
  file(READ "${WORDS}" words)
  check_text("${words}" "${WORDS}")
  string(REPLACE "@WORDS@" "${words}" html "${html}")
endif()

string(FIND "${html}" "@DATA@" at)
string(SUBSTRING "${html}" 0 ${at} head)
math(EXPR after "${at} + 6")
string(SUBSTRING "${html}" ${after} -1 tail)
literals("${head}" head_literals)
literals("${tail}" tail_literals)

if(DEFINED BLANK)
  file(WRITE "${BLANK}.new" "${head}{\"version\":\"${VERSION}\"}${tail}")
  file(RENAME "${BLANK}.new" "${BLANK}")
endif()

file(WRITE "${OUTPUT}.new"
  "// Made by cmake/embed_page.cmake from the page's files in searchview/page/: edit those.\n"
  "#include \"searchview/page_template.h\"\n\n"
  "namespace hj::page_template {\n"
  "namespace {\n\n"
  "constexpr std::string_view kHeadParts[] = {\n${head_literals}};\n\n"
  "constexpr std::string_view kTailParts[] = {\n${tail_literals}};\n\n"
  "}  // namespace\n\n"
  "const std::span<const std::string_view> kHead = kHeadParts;\n"
  "const std::span<const std::string_view> kTail = kTailParts;\n"
  "const std::string_view kPolicy = R\"HJPAGE(${policy})HJPAGE\";\n\n"
  "}  // namespace hj::page_template\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
