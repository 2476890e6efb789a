# Runs one shell command line that uses exact-linalg as "$PROGRAM", for the
# cases that need the shell: a closed or full standard output, a directory as
# standard input, a memory limit set by ulimit -v. Linux only; elsewhere (and
# with MEMORY where a sanitizer reserves more address space than any limit
# leaves) it prints "SKIPPED:", which the test takes as a skip.
#   cmake -DPROGRAM=... -DLINE=... -DSTATUS=n -DEXPECTED=name.out -DERRORS=name.err
#         [-DBYTES=n] [-DNO_MEMORY_STATUS=n] [-DMEMORY=ON -DSANITIZED=ON] -P run_shell.cmake
# from the folder of the inputs. The exit status must be STATUS and standard
# error ERRORS (empty where there is none); standard output must be EXPECTED
# byte for byte, or with BYTES be that many bytes long. With
# NO_MEMORY_STATUS, a run that says "no memory for" on standard error with
# that status passes too: under a limit, running out of memory honestly is
# not the fault such a case looks for.
if(NOT CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
  message("SKIPPED: needs a Linux shell, /dev/full and ulimit -v")
  return()
endif()
if(MEMORY AND SANITIZED)
  message("SKIPPED: a sanitizer's shadow memory does not fit under ulimit -v")
  return()
endif()
set(ENV{PROGRAM} "${PROGRAM}")
execute_process(COMMAND sh -c "${LINE}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)

if(DEFINED NO_MEMORY_STATUS AND status STREQUAL NO_MEMORY_STATUS
   AND err MATCHES "^exact-linalg: no memory for [^\n]*\n$|^[^\n]*: no memory for [^\n]*\n$")
  message("ran out of memory under the limit, and said so: ${err}")
  return()
endif()
if(NOT status STREQUAL STATUS)
  message(SEND_ERROR "exit status ${status}, expected ${STATUS}; standard error: ${err}")
endif()
if(DEFINED BYTES AND NOT BYTES STREQUAL "")
  string(LENGTH "${out}" length)
  if(NOT length EQUAL BYTES)
    message(SEND_ERROR "standard output has ${length} bytes, expected ${BYTES}")
  endif()
else()
  set(expected_out "")
  if(EXISTS "${EXPECTED}")
    file(READ "${EXPECTED}" expected_out)
  endif()
  if(NOT out STREQUAL expected_out)
    message(SEND_ERROR "standard output differs from ${EXPECTED}:\n${out}")
  endif()
endif()
set(expected_err "")
if(DEFINED ERRORS AND NOT ERRORS STREQUAL "")
  file(READ "${ERRORS}" expected_err)
endif()
if(NOT err STREQUAL expected_err)
  message(SEND_ERROR "standard error differs from ${ERRORS}:\n${err}")
endif()
