# Compiles what exact-linalg writes with --format latex, inside a display of
# amsmath's gather*, with pdflatex: LaTeX that does not compile (an unescaped
# special character, prose in math mode that is not) fails.
#   cmake -DPROGRAM=... -DARGS=a;b -DPDFLATEX=path -DWORK=dir -DNAME=name -P latex.cmake
# from the folder of the inputs; prints "SKIPPED:" where PDFLATEX was not found.
string(REPLACE "^^" ";" ARGS "${ARGS}")
if(NOT PDFLATEX)
  message("SKIPPED: no pdflatex (Debian: texlive-latex-base)")
  return()
endif()
execute_process(COMMAND "${PROGRAM}" ${ARGS} --format latex
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status MATCHES "^[01]$")
  message(FATAL_ERROR "exact-linalg ${ARGS}: status ${status}, ${err}")
endif()
set(dir "${WORK}/latex-${NAME}")
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${dir}/answer.tex"
  "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n"
  "\\begin{gather*}\n${out}\\end{gather*}\n\\end{document}\n")
execute_process(COMMAND "${PDFLATEX}" -interaction=nonstopmode -halt-on-error answer.tex
  WORKING_DIRECTORY "${dir}" OUTPUT_VARIABLE log RESULT_VARIABLE compiled)
if(NOT compiled STREQUAL "0")
  message(FATAL_ERROR "pdflatex fails on the output of ${ARGS}:\n${out}\n${log}")
endif()
