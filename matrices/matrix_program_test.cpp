// Runs the built demonstration program as a user would and checks its bytes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct run_result {
  std::string out;
  int status;
};

// Runs the program with the given arguments, stdout into a pipe, and stdin
// either closed or left as it is.
run_result run(const std::vector<std::string>& args, bool close_stdin) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {"", -1};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (close_stdin) close(STDIN_FILENO);
    std::vector<char*> argv{const_cast<char*>(MATRIX_PROGRAM)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(MATRIX_PROGRAM, argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  run_result result{"", -1};
  char buffer[256];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

const std::string expected = "| 1 |  |  |\n|  | 1 |  |\n|  |  | -i |\n";

TEST(MatrixProgram, WritesTheBoxedMatrixWhateverItsInput) {
  struct {
    const char* name;
    std::vector<std::string> args;
    bool close_stdin;
  } const cases[] = {
      {"no arguments", {}, false},
      {"arguments", {"--help", "-", "3"}, false},
      {"stdin closed", {"x"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const run_result r = run(c.args, c.close_stdin);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.out.size(), 37u);
  }
}

}  // namespace
