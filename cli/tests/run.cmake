# Runs exact-linalg once and compares what it wrote with the expected files:
#   cmake -DPROGRAM=... -DARGS=a;b -DSTDIN=file -DSTATUS=n -DEXPECTED=name.out
#         [-DERRORS=name.err] [-DTHEN=c;d -DTHEN_EXPECTED=file -DWORK=dir] -P run.cmake
# from the folder of the inputs. Standard output must be EXPECTED byte for
# byte (empty where there is no such file), the exit status STATUS, and standard error ERRORS (empty where no
# ERRORS is given). With THEN, standard output is fed to a second run with
# the arguments THEN, whose output must be THEN_EXPECTED: the round trip of
# an output form through the reader.
# Lists come joined by "^^", which add_test would otherwise split.
string(REPLACE "^^" ";" ARGS "${ARGS}")
string(REPLACE "^^" ";" THEN "${THEN}")
set(input_option)
if(DEFINED STDIN AND NOT STDIN STREQUAL "")
  set(input_option INPUT_FILE "${STDIN}")
endif()
execute_process(COMMAND "${PROGRAM}" ${ARGS} ${input_option}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)

set(failed FALSE)
if(NOT status STREQUAL STATUS)
  message(SEND_ERROR "exit status ${status}, expected ${STATUS}")
  set(failed TRUE)
endif()
set(expected_out "")
if(EXISTS "${EXPECTED}")
  file(READ "${EXPECTED}" expected_out)
endif()
if(NOT out STREQUAL expected_out)
  message(SEND_ERROR "standard output differs from ${EXPECTED}:\n${out}")
  set(failed TRUE)
endif()
set(expected_err "")
if(DEFINED ERRORS AND NOT ERRORS STREQUAL "")
  file(READ "${ERRORS}" expected_err)
endif()
if(NOT err STREQUAL expected_err)
  message(SEND_ERROR "standard error differs from ${ERRORS}:\n${err}")
  set(failed TRUE)
endif()

if(NOT THEN STREQUAL "" AND NOT failed)
  string(RANDOM LENGTH 12 tag)
  set(between "${WORK}/round-trip-${tag}.txt")
  file(WRITE "${between}" "${out}")
  execute_process(COMMAND "${PROGRAM}" ${THEN} INPUT_FILE "${between}"
    OUTPUT_VARIABLE again ERROR_VARIABLE again_err RESULT_VARIABLE again_status)
  file(REMOVE "${between}")
  file(READ "${THEN_EXPECTED}" expected_again)
  if(NOT again_status STREQUAL "0" OR NOT again STREQUAL expected_again)
    message(SEND_ERROR "read back with ${THEN}: status ${again_status}, ${again_err}\n${again}"
      "expected ${THEN_EXPECTED}")
  endif()
endif()
