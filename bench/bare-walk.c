/* The floor for a parallel walk on this machine: N threads (2 unless told) take open directories from
 * one shared stack, list them with getdents64 and fstatat every entry, physical and on one device,
 * summing st_size of regular files and keeping nothing else. Prints one JSON object.
 * Usage: bare-walk [--threads N] PATH */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Upper limit in bytes for one getdents64 call; a directory with more entries than fit is read
   over several calls into the same buffer. */
enum { ListingChunk = 32 * 1024 };

/* Guards the stack, its size and capacity, and the unfinished count. A thread waits on the
   condition below when the stack is empty but the walk is not over. */
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static int* stack;
static size_t stackSize, stackCapacity;
/* Directories pushed and not yet listed to the end; the walk is over at 0. */
static size_t unfinished;
static dev_t device;
static atomic_ullong files, bytes;

/* Hands the descriptor over to the stack; the worker that pops it closes it. The count rises under
   the same lock as the stack, so no thread can see the new directory without its share of the
   count. */
static void push(int fd) {
    pthread_mutex_lock(&mutex);
    if (stackSize == stackCapacity) {
        stackCapacity = stackCapacity ? 2 * stackCapacity : 1024;
        stack = realloc(stack, stackCapacity * sizeof *stack);
    }
    stack[stackSize++] = fd;
    ++unfinished;
    pthread_cond_signal(&changed);
    pthread_mutex_unlock(&mutex);
}

/* The next directory, or -1 once the walk is over. */
static int pop(void) {
    pthread_mutex_lock(&mutex);
    /* An empty stack alone does not end the walk, since another worker may still be listing a
       directory and push its children. The loop also rechecks after a spurious wakeup. */
    while (stackSize == 0 && unfinished > 0)
        pthread_cond_wait(&changed, &mutex);
    const int fd = stackSize > 0 ? stack[--stackSize] : -1;
    pthread_mutex_unlock(&mutex);
    return fd;
}

/* Called once for each popped directory. With a root holding two empty folders the count goes 1,
   2, 3, then 2, 1, 0. At 0 every waiting worker must wake to get its -1, hence a broadcast. */
static void done(void) {
    pthread_mutex_lock(&mutex);
    if (--unfinished == 0)
        pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
}

static void* work(void* unused) {
    (void)unused;
    char* buffer = malloc(ListingChunk);
    /* Kept per thread and added to the shared totals once at the end, so counting a file costs no
       contention. */
    unsigned long long ownFiles = 0, ownBytes = 0;
    for (int fd; (fd = pop()) >= 0;) {
        ssize_t got;
        while ((got = getdents64(fd, buffer, ListingChunk)) > 0) {
            for (ssize_t cursor = 0; cursor < got;) {
                const struct dirent64* entry = (const struct dirent64*)(buffer + cursor);
                /* Records vary in length. The step comes before the checks below so that a skipped
                   entry still moves the cursor on. */
                cursor += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                struct stat status;
                if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                if (S_ISREG(status.st_mode)) {
                    ++ownFiles;
                    ownBytes += (unsigned long long)status.st_size;
                } else if (S_ISDIR(status.st_mode) && status.st_dev == device) {
                    /* Opening relative to the parent needs no path. The flags make the open fail
                       if the entry has become a symbolic link or a file since fstatat. */
                    const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (child >= 0)
                        push(child);
                }
            }
        }
        close(fd);
        /* Must follow the pushes of all children: earlier, the count could reach 0 with subfolders
           still to come. */
        done();
    }
    free(buffer);
    atomic_fetch_add(&files, ownFiles);
    atomic_fetch_add(&bytes, ownBytes);
    return NULL;
}

int main(int argc, char* argv[]) {
    int threads = 2;
    if (argc == 4 && strcmp(argv[1], "--threads") == 0)
        threads = atoi(argv[2]);
    if ((argc != 2 && argc != 4) || threads < 1) {
        fprintf(stderr, "usage: bare-walk [--threads N] PATH\n");
        return 2;
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const int root = open(argv[argc - 1], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (root < 0 || fstat(root, &status) != 0) {
        perror("open");
        return 1;
    }
    /* Set before the workers start, which then only read it, so it needs no lock. */
    device = status.st_dev;
    push(root);
    pthread_t* workers = calloc((size_t)threads, sizeof *workers);
    for (int i = 0; i < threads; ++i)
        pthread_create(&workers[i], NULL, work, NULL);
    for (int i = 0; i < threads; ++i)
        pthread_join(workers[i], NULL);
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("{\"files\": %llu, \"totalBytes\": %llu, \"seconds\": %.6f, \"threads\": %d}\n",
           (unsigned long long)files, (unsigned long long)bytes, seconds, threads);
    free(workers);
    free(stack);
    return 0;
}
