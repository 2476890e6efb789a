# The answers of exact-linalg, each compared with tests/expected/NAME.out
# (standard output) and NAME.err (standard error, empty where absent) by
# tests/run.cmake, run in tests/input so that file names read as given.
set(EXACT_LINALG_CLI_TESTS "${CMAKE_CURRENT_LIST_DIR}")

# exact_linalg_cli_case(name status ARGS arg... [STDIN file] [THEN arg...
# THEN_EXPECTED file]): exact-linalg ARGS, standard input from STDIN (a
# file in tests/input), must exit with status; THEN reads its output back.
function(exact_linalg_cli_case name status)
  cmake_parse_arguments(PARSE_ARGV 2 case "" "STDIN;THEN_EXPECTED" "ARGS;THEN")
  set(dir "${EXACT_LINALG_CLI_TESTS}")
  string(REPLACE ";" "^^" args "${case_ARGS}")
  string(REPLACE ";" "^^" then "${case_THEN}")
  set(errors "")
  if(EXISTS "${dir}/expected/${name}.err")
    set(errors "${dir}/expected/${name}.err")
  endif()
  set(stdin "")
  if(case_STDIN)
    set(stdin "${dir}/input/${case_STDIN}")
  endif()
  set(then_expected "")
  if(case_THEN_EXPECTED)
    set(then_expected "${dir}/expected/${case_THEN_EXPECTED}")
  endif()
  add_test(NAME cli.${name}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:exact-linalg>" "-DARGS=${args}"
      "-DSTDIN=${stdin}" "-DSTATUS=${status}" "-DEXPECTED=${dir}/expected/${name}.out"
      "-DERRORS=${errors}" "-DTHEN=${then}" "-DTHEN_EXPECTED=${then_expected}"
      "-DWORK=${CMAKE_CURRENT_BINARY_DIR}" -P "${dir}/run.cmake"
    WORKING_DIRECTORY "${dir}/input")
endfunction()

# exact_linalg_cli_shell_case(name status LINE line [BYTES n] [MEMORY]
# [OR_NO_MEMORY]): the shell command line, exact-linalg in it as "$PROGRAM",
# run by tests/run_shell.cmake in tests/input; standard output compared with
# NAME.out, or with BYTES only its length. MEMORY marks a case run under
# ulimit -v, skipped where a sanitizer is built in; with OR_NO_MEMORY,
# running out of memory with "no memory for" and status 5 passes too.
set(EXACT_LINALG_CLI_SANITIZED OFF)
if(CMAKE_CXX_FLAGS MATCHES "sanitize=[a-z,]*(address|memory|thread)")
  set(EXACT_LINALG_CLI_SANITIZED ON)
endif()
function(exact_linalg_cli_shell_case name status)
  cmake_parse_arguments(PARSE_ARGV 2 case "MEMORY;OR_NO_MEMORY" "LINE;BYTES" "")
  set(dir "${EXACT_LINALG_CLI_TESTS}")
  set(errors "")
  if(EXISTS "${dir}/expected/${name}.err")
    set(errors "${dir}/expected/${name}.err")
  endif()
  set(memory "")
  if(case_MEMORY)
    list(APPEND memory "-DMEMORY=ON")
  endif()
  if(case_OR_NO_MEMORY)
    list(APPEND memory "-DNO_MEMORY_STATUS=5")
  endif()
  add_test(NAME cli.${name}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:exact-linalg>" "-DLINE=${case_LINE}"
      "-DSTATUS=${status}" "-DEXPECTED=${dir}/expected/${name}.out" "-DERRORS=${errors}"
      "-DBYTES=${case_BYTES}" "-DSANITIZED=${EXACT_LINALG_CLI_SANITIZED}" ${memory}
      -P "${dir}/run_shell.cmake"
    WORKING_DIRECTORY "${dir}/input")
  set_tests_properties(cli.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
endfunction()

# Each command once.
exact_linalg_cli_case(det 0 ARGS det a3.txt)
exact_linalg_cli_case(rank 0 ARGS rank rank.txt)
exact_linalg_cli_case(trace 0 ARGS trace boxed.txt)
exact_linalg_cli_case(transpose 0 ARGS transpose wide.txt)
exact_linalg_cli_case(rref 0 ARGS rref singular.txt)
exact_linalg_cli_case(inverse 0 ARGS inverse a3.txt)
exact_linalg_cli_case(inverse_singular 1 ARGS inverse singular.txt)
exact_linalg_cli_case(solve 0 ARGS solve "${PROJECT_SOURCE_DIR}/examples/system.txt")
exact_linalg_cli_case(solve_two_files 0 ARGS solve a2.txt b2.txt)
exact_linalg_cli_case(solve_two_matrices 0 ARGS solve - STDIN ab.txt)
exact_linalg_cli_case(solve_many 0 ARGS solve free.txt)
exact_linalg_cli_case(solve_inconsistent 1 ARGS solve inconsistent.txt)
exact_linalg_cli_case(nullspace 0 ARGS nullspace singular.txt)
exact_linalg_cli_case(nullspace_zero 0 ARGS nullspace a3.txt)
exact_linalg_cli_case(product 0 ARGS product two.txt)
exact_linalg_cli_case(product_two_files 0 ARGS product a2.txt b2.txt)
exact_linalg_cli_case(lu 0 ARGS lu swap.txt)
exact_linalg_cli_case(adjugate 0 ARGS adjugate singular.txt)
exact_linalg_cli_case(power 0 ARGS power 3 a2.txt)
exact_linalg_cli_case(power_negative 0 ARGS power -2 a2.txt)
exact_linalg_cli_case(power_singular 1 ARGS power -1 singular.txt)
exact_linalg_cli_case(column_space 0 ARGS column-space singular.txt)
exact_linalg_cli_case(row_space 0 ARGS row-space singular.txt)
exact_linalg_cli_case(left_nullspace 0 ARGS left-nullspace singular.txt)
exact_linalg_cli_case(general_solution 0 ARGS general-solution free.txt)
exact_linalg_cli_case(general_solution_inconsistent 1 ARGS general-solution inconsistent.txt)
exact_linalg_cli_case(charpoly 0 ARGS charpoly diag.txt)
exact_linalg_cli_case(minpoly 0 ARGS minpoly diag.txt)
exact_linalg_cli_case(eigenvalues 0 ARGS eigenvalues diag.txt)
exact_linalg_cli_case(eigenvalues_complex 0 ARGS eigenvalues rotation.txt)
exact_linalg_cli_case(eigenvalues_irrational 0 ARGS eigenvalues a3.txt)
exact_linalg_cli_case(diagonalize 0 ARGS diagonalize diag.txt)
exact_linalg_cli_case(diagonalize_jordan 1 ARGS diagonalize jordan.txt)
exact_linalg_cli_case(diagonalize_irrational 1 ARGS diagonalize a3.txt)
# Answers past the 64-bit pairs: through the big tier where the program is
# built with it, status 4 (no 64-bit answer) where it is not. The expected
# values come from SymPy and Python's fractions.
if(TARGET exact_linalg_big)
  exact_linalg_cli_case(det_too_large_big 0 ARGS det overflow.txt)
  # F(101), F(100) / F(100), F(99).
  exact_linalg_cli_case(big_power_fibonacci 0 ARGS power 100 fibonacci.txt)
  exact_linalg_cli_case(big_det_hilbert 0 ARGS det hilbert8.txt)
  exact_linalg_cli_case(big_det_hilbert_latex 0 ARGS det --format latex hilbert8.txt)
  # A 50 x 50 matrix of digits in [-9, 9] (Python's random, seed 20270105).
  exact_linalg_cli_case(big_det_digits50 0 ARGS det digits50.txt)
  # Entries read at their size where they have no 64-bit pair.
  exact_linalg_cli_case(big_product_wide 0 ARGS product wide_ab.txt)
  exact_linalg_cli_case(big_rank_wide 0 ARGS rank wide_rank.txt)
  exact_linalg_cli_case(big_inverse_wide_plain 0 ARGS inverse --format plain wide_a.txt)
  exact_linalg_cli_case(big_solve_wide 0 ARGS solve wide_system.txt)
  # A singular A with an entry past the pairs: the big tier's solve does not
  # tell inconsistent from not_unique, so there is no answer.
  exact_linalg_cli_case(big_solve_singular_wide 4 ARGS solve wide_singular_system.txt)
  exact_linalg_cli_case(big_trace_wide 4 ARGS trace wide_a.txt)
  exact_linalg_cli_case(big_det_steps_wide 4 ARGS det --steps wide_a.txt)
else()
  exact_linalg_cli_case(det_too_large 4 ARGS det overflow.txt)
  exact_linalg_cli_case(big_power_fibonacci_64 4 ARGS power 100 fibonacci.txt)
endif()

# Each input form, and every spelling of an entry.
exact_linalg_cli_case(form_boxed 0 ARGS transpose boxed.txt)
exact_linalg_cli_case(form_python 0 ARGS transpose python.txt)
exact_linalg_cli_case(form_sympy 0 ARGS transpose sympy.txt)
exact_linalg_cli_case(form_matlab 0 ARGS transpose matlab.txt)
exact_linalg_cli_case(form_stdin 0 ARGS transpose STDIN a3.txt)
exact_linalg_cli_case(entries 0 ARGS transpose entries.txt)
exact_linalg_cli_case(form_cr_rows 0 ARGS rank cr_rows.txt)
exact_linalg_cli_case(form_sympy_i 0 ARGS det sympy_i.txt)
exact_linalg_cli_case(solve_bracket_bar 1 ARGS solve bracket_bar.txt)

# Each output format.
exact_linalg_cli_case(format_plain 0 ARGS inverse --format plain a3.txt)
exact_linalg_cli_case(format_latex 0 ARGS inverse --format latex entries.txt)
exact_linalg_cli_case(format_markdown 0 ARGS inverse --format=markdown entries.txt)
exact_linalg_cli_case(format_latex_number 0 ARGS det --format latex entries.txt)
exact_linalg_cli_case(format_latex_polynomial 0 ARGS charpoly --format latex boxed.txt)
exact_linalg_cli_case(format_markdown_eigenvalues 0 ARGS eigenvalues --format markdown rotation.txt)
exact_linalg_cli_case(format_latex_solutions 0 ARGS general-solution --format latex free.txt)
exact_linalg_cli_case(format_plain_lu 0 ARGS lu --format plain swap.txt)
# The plain form reads back as the same matrix.
exact_linalg_cli_case(plain_round_trip 0 ARGS transpose --format plain entries.txt
  THEN transpose THEN_EXPECTED entries_boxed.out)

# Prose in LaTeX is inside \text{}, its special characters escaped: "{0}"
# shows its braces, and no sentence is set as a product of italic letters.
exact_linalg_cli_case(latex_text_nullspace 0 ARGS nullspace --format latex a3.txt)
exact_linalg_cli_case(latex_text_column_space 0 ARGS column-space --format latex zero.txt)
exact_linalg_cli_case(latex_text_row_space 0 ARGS row-space --format latex zero.txt)
exact_linalg_cli_case(latex_text_left_nullspace 0 ARGS left-nullspace --format latex a3.txt)
exact_linalg_cli_case(latex_text_no_eigenvalue 0 ARGS eigenvalues --format latex a3.txt)
exact_linalg_cli_case(latex_text_labels 0 ARGS general-solution --format latex free2.txt)

# The LaTeX of each command compiles, where pdflatex is installed.
find_program(EXACT_LINALG_PDFLATEX pdflatex)
function(exact_linalg_cli_latex_case name)
  string(REPLACE ";" "^^" args "${ARGN}")
  add_test(NAME cli.latex_compiles_${name}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:exact-linalg>" "-DARGS=${args}"
      "-DPDFLATEX=${EXACT_LINALG_PDFLATEX}" "-DWORK=${CMAKE_CURRENT_BINARY_DIR}" "-DNAME=${name}"
      -P "${EXACT_LINALG_CLI_TESTS}/latex.cmake"
    WORKING_DIRECTORY "${EXACT_LINALG_CLI_TESTS}/input")
  set_tests_properties(cli.latex_compiles_${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
endfunction()
exact_linalg_cli_latex_case(det det entries.txt)
exact_linalg_cli_latex_case(rank rank rank.txt)
exact_linalg_cli_latex_case(trace trace boxed.txt)
exact_linalg_cli_latex_case(transpose transpose entries.txt)
exact_linalg_cli_latex_case(rref rref singular.txt)
exact_linalg_cli_latex_case(inverse inverse entries.txt)
exact_linalg_cli_latex_case(inverse_singular inverse singular.txt)
exact_linalg_cli_latex_case(solve solve free.txt)
exact_linalg_cli_latex_case(solve_inconsistent solve inconsistent.txt)
exact_linalg_cli_latex_case(nullspace nullspace singular.txt)
exact_linalg_cli_latex_case(nullspace_zero nullspace a3.txt)
exact_linalg_cli_latex_case(product product two.txt)
exact_linalg_cli_latex_case(lu lu swap.txt)
exact_linalg_cli_latex_case(adjugate adjugate singular.txt)
exact_linalg_cli_latex_case(power power -2 a2.txt)
exact_linalg_cli_latex_case(column_space column-space zero.txt)
exact_linalg_cli_latex_case(row_space row-space zero.txt)
exact_linalg_cli_latex_case(left_nullspace left-nullspace a3.txt)
exact_linalg_cli_latex_case(general_solution general-solution free2.txt)
exact_linalg_cli_latex_case(charpoly charpoly boxed.txt)
exact_linalg_cli_latex_case(minpoly minpoly diag.txt)
exact_linalg_cli_latex_case(eigenvalues eigenvalues rotation.txt)
exact_linalg_cli_latex_case(eigenvalues_irrational eigenvalues a3.txt)
exact_linalg_cli_latex_case(diagonalize diagonalize diag.txt)
exact_linalg_cli_latex_case(diagonalize_jordan diagonalize jordan.txt)
exact_linalg_cli_latex_case(steps_det det --steps swap.txt)
exact_linalg_cli_latex_case(steps_inverse inverse --steps a2.txt)
exact_linalg_cli_latex_case(steps_solve solve --steps free.txt)

# The elimination by hand.
# The example of examples/system.txt.
exact_linalg_cli_case(steps_solve_unique 0 ARGS solve --steps "${PROJECT_SOURCE_DIR}/examples/system.txt")
exact_linalg_cli_case(steps_solve_free 0 ARGS solve --steps free.txt)
exact_linalg_cli_case(steps_solve_inconsistent 1 ARGS solve --steps --format plain inconsistent.txt)
exact_linalg_cli_case(steps_inverse 0 ARGS inverse --steps --format markdown a2.txt)
exact_linalg_cli_case(steps_inverse_singular 1 ARGS inverse --steps --format latex singular.txt)
exact_linalg_cli_case(steps_det 0 ARGS det --steps swap.txt)
exact_linalg_cli_case(steps_det_singular 0 ARGS det --steps singular.txt)
exact_linalg_cli_case(steps_det_latex 0 ARGS det --steps --format latex swap.txt)
exact_linalg_cli_case(steps_rank 0 ARGS rank --steps rank.txt)
exact_linalg_cli_case(steps_rref 0 ARGS rref --steps boxed.txt)
exact_linalg_cli_case(steps_too_large 4 ARGS det --steps overflow.txt)

# What is wrong with an input, and where.
exact_linalg_cli_case(error_ragged 3 ARGS det ragged.txt)
exact_linalg_cli_case(error_entry 3 ARGS det bad_entry.txt)
exact_linalg_cli_case(error_boxed 3 ARGS det bad_boxed.txt)
exact_linalg_cli_case(error_unclosed 3 ARGS det unclosed.txt)
exact_linalg_cli_case(error_bar 3 ARGS solve bar_mismatch.txt)
exact_linalg_cli_case(error_stdin 3 ARGS rank STDIN ragged.txt)
exact_linalg_cli_case(error_no_matrix 3 ARGS det empty.txt)
exact_linalg_cli_case(error_missing_second 3 ARGS product a2.txt)
exact_linalg_cli_case(error_extra_matrix 3 ARGS det two.txt)
exact_linalg_cli_case(error_not_square 3 ARGS det wide.txt)
exact_linalg_cli_case(error_product_shape 3 ARGS product wide.txt a2.txt)
exact_linalg_cli_case(error_solve_no_b 3 ARGS solve a3.txt)
exact_linalg_cli_case(error_no_file 3 ARGS det no-such-file.txt)
exact_linalg_cli_case(error_commas 3 ARGS det commas.txt)
exact_linalg_cli_case(error_zero_denominator 3 ARGS rank zero_denominator.txt)
exact_linalg_cli_case(error_control_bytes 3 ARGS det control_bytes.txt)
# A file or standard input that opens but cannot be read: one line, status 3.
exact_linalg_cli_case(read_error_directory 3 ARGS det .)
exact_linalg_cli_shell_case(read_error_directory_stdin 3 LINE [["$PROGRAM" det < .]])
exact_linalg_cli_shell_case(read_error_closed_stdin 3 LINE [["$PROGRAM" det <&-]])
exact_linalg_cli_shell_case(read_error_proc_mem 3 LINE [["$PROGRAM" det /proc/self/mem]])

# Standard output that cannot be written: one line naming the error, status 6.
exact_linalg_cli_shell_case(write_error_full 6 LINE [["$PROGRAM" det a3.txt > /dev/full]])
exact_linalg_cli_shell_case(write_error_closed 6 LINE [["$PROGRAM" det a3.txt >&-]])
exact_linalg_cli_shell_case(write_error_help 6 LINE [["$PROGRAM" --help > /dev/full]])

# Memory: inputs past the limit of what one run reads end at once, status 5;
# an answer larger than what remains of a limit is written whole as it is
# made, or said to have had no memory, never cut short with status 0.
exact_linalg_cli_shell_case(no_memory_dev_zero 5 LINE [["$PROGRAM" det < /dev/zero]])
exact_linalg_cli_shell_case(no_memory_endless_rows 5 LINE [[yes '1 2' | "$PROGRAM" rank]])
exact_linalg_cli_shell_case(no_memory_answer_cut_short 0 MEMORY OR_NO_MEMORY BYTES 12006000
  LINE [[awk 'BEGIN { for (i = 0; i < 2000; ++i) { for (j = 0; j < 2000; ++j) printf "%d ", j <= i; print "" } }' |
    (ulimit -v 300000 && exec "$PROGRAM" rref)]])
# Entries the heap has no room for while they are read: status 5 and one
# line, not an abort.
exact_linalg_cli_shell_case(no_memory_reading 5 MEMORY OR_NO_MEMORY
  LINE [[awk 'BEGIN { for (i = 0; i < 1000; ++i) { for (j = 0; j < 1000; ++j) printf "1 "; print "" } }' |
    (ulimit -v 40000 && exec "$PROGRAM" rank)]])
# An answer past what one answer may hold is refused before it is asked
# for, as no memory, not as an entry with no pair after the heap ran out.
exact_linalg_cli_shell_case(no_memory_nullspace_past_limit 5
  LINE [[awk 'BEGIN { for (j = 0; j < 1000000; ++j) printf "1 "; print "" }' | "$PROGRAM" nullspace]])
exact_linalg_cli_shell_case(no_memory_left_nullspace_past_limit 5
  LINE [[awk 'BEGIN { for (j = 0; j < 1000000; ++j) print "1" }' | "$PROGRAM" left-nullspace]])
exact_linalg_cli_shell_case(no_memory_product_past_limit 5
  LINE [[{ awk 'BEGIN { for (j = 0; j < 100000; ++j) print "1" }'; echo;
    awk 'BEGIN { for (j = 0; j < 100000; ++j) printf "1 "; print "" }'; } | "$PROGRAM" product]])
exact_linalg_cli_shell_case(no_memory_general_solution_past_limit 5
  LINE [[awk 'BEGIN { for (j = 0; j < 1000000; ++j) printf "1 "; print "| 2" }' | "$PROGRAM" general-solution]])
# With no solution there are no directions to hold: the sentence, status 1.
exact_linalg_cli_shell_case(general_solution_inconsistent_past_limit 1
  LINE [[awk 'BEGIN { for (j = 0; j < 1000000; ++j) printf "0 "; print "| 2" }' | "$PROGRAM" general-solution]])
# Within that, the heap that gives out under a limit is no memory too: the
# library says too_large, and the refusal the program saw says why.
exact_linalg_cli_shell_case(no_memory_not_no_pair 5 MEMORY
  LINE [[awk 'BEGIN { for (j = 0; j < 2000; ++j) printf "1 "; print "" }' |
    (ulimit -v 100000 && exec "$PROGRAM" nullspace)]])
# A trace holds one matrix however many steps it shows: 780 steps of a 40 x 40
# matrix under 40 MB (a copy of the matrix after each step took 40 MB).
exact_linalg_cli_shell_case(steps_memory_one_matrix 0 MEMORY
  LINE [[awk 'BEGIN { for (i = 0; i < 40; ++i) { for (j = 0; j < 40; ++j) printf "%d ", j <= i; print "" } }' |
    { (ulimit -v 40000 && exec "$PROGRAM" det --steps --format markdown); echo "status $?"; } |
    awk '{ before = last; last = $0 } END { print NR " lines"; print before; print last }']])

# Usage.
exact_linalg_cli_case(usage_no_command 2 ARGS)
exact_linalg_cli_case(usage_unknown_command 2 ARGS determinant a3.txt)
exact_linalg_cli_case(usage_unknown_option 2 ARGS det --fast a3.txt)
exact_linalg_cli_case(usage_unknown_format 2 ARGS det --format html a3.txt)
# A file name where the format belongs is an unknown format, not a file.
exact_linalg_cli_case(usage_format_file 2 ARGS det --format m22.txt)
exact_linalg_cli_case(usage_power_without_k 2 ARGS power a2.txt)
exact_linalg_cli_case(usage_steps 2 ARGS nullspace --steps a3.txt)
exact_linalg_cli_case(help_command 0 ARGS solve --help)
add_test(NAME cli.version COMMAND exact-linalg --version)
set_tests_properties(cli.version PROPERTIES
  PASS_REGULAR_EXPRESSION "^exact-linalg ${PROJECT_VERSION}\n$")
