# SPDX-License-Identifier: GPL-3.0-or-later
# Every Japanese literal of the sources named in SOURCES (a list file), as
# the catalogue check reads them: OUTPUT gets the list's header, then the
# texts, each ended by a NUL byte. Run by `cmake -P` at build time.
#
# xgettext --extract-all takes every literal, not only the arguments of a
# marked call: the core passes its texts through named constants and through
# helpers of its own (Button, Edit, Refuse, Fail, ...), which no keyword list
# would keep up with. The literals without a non-ASCII character are words of
# the formats and protocols, not texts; po/not-texts.pot lists the few
# non-ASCII literals that are no text either.
foreach(var XGETTEXT MSGGREP MSGEN MSGEXEC SOURCES EXCLUDE WORK OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ExtractTexts.cmake: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${errors}")
  endif()
endfunction()

run(${XGETTEXT} --extract-all --language=C++ --from-code=UTF-8 --no-location --sort-output
    --exclude-file=${EXCLUDE} --files-from=${SOURCES} --output=${WORK}/all.pot)

# A literal that is no UTF-8 (the byte escapes of a marker such as "\xFF\xFE")
# comes out as a second empty msgid, which the other tools refuse as a
# duplicate of the header; such an entry names no text.
file(READ ${WORK}/all.pot pot)
string(APPEND pot "\n")
set(before "")
while(NOT pot STREQUAL before)
  set(before "${pot}")
  string(REPLACE "\nmsgid \"\"\nmsgstr \"\"\n\n" "\n" pot "${pot}")
endwhile()
file(WRITE ${WORK}/all.pot "${pot}")

# A character that is neither a control character nor printable ASCII.
set(ENV{LC_ALL} C.UTF-8)
run(${MSGGREP} --msgid --extended-regexp --regexp=[^[:cntrl:]\ -~] --output-file=${WORK}/japanese.pot ${WORK}/all.pot)
# msgexec's built-in "0" writes each msgstr with a NUL after it; msgen has
# copied the msgids there. The first is the header's.
run(${MSGEN} --output-file=${WORK}/japanese-copied.pot ${WORK}/japanese.pot)
execute_process(COMMAND ${MSGEXEC} --input=${WORK}/japanese-copied.pot 0
                OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgexec failed on ${WORK}/japanese-copied.pot")
endif()
