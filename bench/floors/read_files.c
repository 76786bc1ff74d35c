/* The floor of a report over files: opens and reads every regular file below
 * the folders given, once, and prints the bytes read. A report run as a whole
 * process is compared with it over the same data folder. */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <unistd.h>

static unsigned long long total;

static int ReadOne(const char* path, const struct stat* info, int kind, struct FTW* where) {
    (void)info, (void)where;
    if (kind != FTW_F) return 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[65536];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) total += (unsigned long long)got;
    close(fd);
    return 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) nftw(argv[i], ReadOne, 64, FTW_PHYS);
    printf("%llu\n", total);
    return 0;
}
