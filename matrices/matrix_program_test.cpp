// Runs the built demonstration program as a user would and checks its bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct run_result {
  std::string out;  // standard output, or standard error where stdout is not a pipe
  int status;
};

// Where the program's standard output goes.
enum class sink { pipe, full_disk, closed };

// Runs the program with the given arguments, stdin either closed or left as
// it is; the pipe holds its standard output, or for a full disk or a closed
// standard output its standard error.
run_result run(const std::vector<std::string>& args, bool close_stdin, sink out = sink::pipe) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {"", -1};
  const pid_t pid = fork();
  if (pid == 0) {
    if (out == sink::pipe) {
      dup2(pipe_fds[1], STDOUT_FILENO);
    } else {
      dup2(pipe_fds[1], STDERR_FILENO);
      close(STDOUT_FILENO);
      if (out == sink::full_disk && open("/dev/full", O_WRONLY) != STDOUT_FILENO) _exit(126);
    }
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

TEST(MatrixProgram, AnOutputThatCannotBeWrittenIsAFailure) {
  struct {
    const char* name;
    sink out;
    const char* reason;
  } const cases[] = {
      {"a full disk", sink::full_disk, "No space left on device"},
      {"standard output closed", sink::closed, "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const run_result r = run({}, false, c.out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("matrix: cannot write standard output: ") + c.reason + "\n");
  }
}

}  // namespace
