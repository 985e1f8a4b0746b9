// Times one run of a command for the benchmark: spawns the command with
// standard input from a file (or /dev/null) and standard output to
// /dev/null (or a file), waits, and prints one line:
//     wall-seconds cpu-seconds peak-rss-KiB exit-status
// CPU seconds are the child's user plus system time, which a loaded machine
// disturbs less than the wall time.
// The peak is the child's ru_maxrss as wait4 reports it: the largest of the
// child and the descendants it waited for (for `/bin/sh -c` pipelines, the
// largest process of the pipeline). A command killed by a signal prints the
// signal number negated as its status.
//
// usage: timer [-i infile] [-o outfile] [-q] command [args...]
//   -q sends the command's standard error to /dev/null.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static int open_or_die(const char *path, int flags) {
    int fd = open(path, flags, 0644);
    if (fd < 0) {
        fprintf(stderr, "timer: %s: %s\n", path, strerror(errno));
        exit(2);
    }
    return fd;
}

int main(int argc, char **argv) {
    const char *in = "/dev/null";
    const char *out = "/dev/null";
    bool quiet = false;
    int a = 1;
    for (; a < argc && argv[a][0] == '-'; a++) {
        if (strcmp(argv[a], "-i") == 0 && a + 1 < argc) {
            in = argv[++a];
        } else if (strcmp(argv[a], "-o") == 0 && a + 1 < argc) {
            out = argv[++a];
        } else if (strcmp(argv[a], "-q") == 0) {
            quiet = true;
        } else if (strcmp(argv[a], "--") == 0) {
            a++;
            break;
        } else {
            break;
        }
    }
    if (a >= argc) {
        fprintf(stderr, "usage: timer [-i infile] [-o outfile] [-q] command [args...]\n");
        return 2;
    }
    // Files are opened before the clock starts: the redirections a shell
    // would make are not what is measured.
    int infd = open_or_die(in, O_RDONLY);
    int outfd = open_or_die(out, O_WRONLY | O_CREAT | O_TRUNC);
    int errfd = quiet ? open_or_die("/dev/null", O_WRONLY) : -1;

    // posix_spawn (a vfork underneath) keeps the timer's own cost out of
    // the floor that every program is compared with.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, infd, 0);
    posix_spawn_file_actions_adddup2(&actions, outfd, 1);
    if (errfd >= 0) posix_spawn_file_actions_adddup2(&actions, errfd, 2);
    timespec start, stop;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid;
    int err = posix_spawnp(&pid, argv[a], &actions, nullptr, argv + a, environ);
    if (err != 0) {
        fprintf(stderr, "timer: %s: %s\n", argv[a], strerror(err));
        printf("0 0 0 127\n");
        return 0;
    }
    int status = 0;
    rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            perror("timer: wait4");
            return 2;
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &stop);
    double wall = (stop.tv_sec - start.tv_sec) + (stop.tv_nsec - start.tv_nsec) * 1e-9;
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                 usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    printf("%.6f %.6f %ld %d\n", wall, cpu, usage.ru_maxrss, code);
    return 0;
}
