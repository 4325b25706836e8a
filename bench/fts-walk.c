/* The bare reference walk the scanner is measured against: one single-threaded fts pass, physical and
 * on one device, summing st_size of regular files. Prints one JSON object.
 * Usage: fts-walk PATH */
#include <fts.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        fprintf(stderr, "usage: fts-walk PATH\n");
        return 2;
    }
    struct timespec start, end, cpuStart, cpuEnd;
    clock_gettime(CLOCK_MONOTONIC, &start);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    char* roots[] = {argv[1], NULL};
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_XDEV, NULL);
    if (!walk) {
        perror("fts_open");
        return 1;
    }
    unsigned long long files = 0, bytes = 0;
    for (FTSENT* entry; (entry = fts_read(walk)) != NULL;) {
        if (entry->fts_info == FTS_F) {
            ++files;
            bytes += (unsigned long long)entry->fts_statp->st_size;
        }
    }
    fts_close(walk);
    clock_gettime(CLOCK_MONOTONIC, &end);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    const double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    const double cpuSeconds =
        (double)(cpuEnd.tv_sec - cpuStart.tv_sec) + (double)(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    printf("{\"files\": %llu, \"totalBytes\": %llu, \"seconds\": %.6f, \"cpuSeconds\": %.6f}\n", files, bytes,
           seconds, cpuSeconds);
    return 0;
}
