/* A FUSE file system that does not answer, for tests of what Orvane does beside a hung mount (a
 * sleeping NAS, a dead sshfs server, a stuck FUSE daemon).
 *
 *   orvane-hung-fs [--hang=all|listing] [--huge] [--release-after=S] [--exit-after=S] MOUNTPOINT
 *
 * The root holds a file "file" of 1000 bytes and a folder "sub"; with --huge, also "huge1" to
 * "huge3", each as long as a file can be (2^63 - 1 bytes). Until released, it holds back its answers
 * to getattr, statfs and readdir: of every inode with --hang=all, of all but the root's with
 * --hang=listing (so that the root itself can be named and opened). SIGUSR1 releases it for good;
 * so does --release-after. A request that its caller gives up (a signal, the caller's process
 * ending) is answered with EINTR at once, as a daemon that honours interrupts does. It mounts in
 * the foreground, prints "mounted" once serving, and unmounts and exits on SIGTERM or after
 * --exit-after seconds, so that a test that dies leaves no hung mount behind for long. */

#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>

#include <errno.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { RootInode = 1, FileInode, SubInode, HugeInode };
enum { HugeFiles = 3 };

/* Set by a signal handler, read by the session's threads: lock-free, so safe in both. */
static atomic_int released = 0;
static int hangsRoot = 1;
static int hasHugeFiles = 0;
static time_t releaseAt = 0;

static void onRelease(int signal) {
    (void)signal;
    released = 1;
}

static int isReleased(void) {
    if (!released && releaseAt && time(NULL) >= releaseAt)
        released = 1;
    return released;
}

/* Waits until released; 0 then, or EINTR when the caller gave up meanwhile. */
static int holdBack(fuse_req_t req) {
    const struct timespec pause = {0, 10 * 1000 * 1000};
    while (!isReleased()) {
        if (fuse_req_interrupted(req))
            return EINTR;
        nanosleep(&pause, NULL);
    }
    return 0;
}

static int statOf(fuse_ino_t inode, struct stat* status) {
    memset(status, 0, sizeof *status);
    status->st_ino = inode;
    status->st_uid = getuid();
    status->st_gid = getgid();
    status->st_mtime = 1700000000;
    if (inode == RootInode || inode == SubInode) {
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
        return 0;
    }
    if (inode == FileInode || (hasHugeFiles && inode >= HugeInode && inode < HugeInode + HugeFiles)) {
        status->st_mode = S_IFREG | 0644;
        status->st_nlink = 1;
        status->st_size = inode == FileInode ? 1000 : INT64_MAX;
        status->st_blocks = (status->st_size / 512) + 1;
        return 0;
    }
    return -1;
}

static fuse_ino_t inodeNamed(const char* name) {
    if (strcmp(name, "file") == 0)
        return FileInode;
    if (strcmp(name, "sub") == 0)
        return SubInode;
    if (hasHugeFiles && strncmp(name, "huge", 4) == 0 && name[4] >= '1' && name[4] < '1' + HugeFiles &&
        name[5] == '\0')
        return (fuse_ino_t)(HugeInode + (name[4] - '1'));
    return 0;
}

static void lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    struct fuse_entry_param entry;
    memset(&entry, 0, sizeof entry);
    const fuse_ino_t inode = parent == RootInode ? inodeNamed(name) : 0;
    if (inode == 0 || statOf(inode, &entry.attr) != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    entry.ino = inode;
    fuse_reply_entry(req, &entry);
}

static void getattr(fuse_req_t req, fuse_ino_t inode, struct fuse_file_info* info) {
    (void)info;
    const int error = inode == RootInode && !hangsRoot ? 0 : holdBack(req);
    struct stat status;
    if (error) {
        fuse_reply_err(req, error);
        return;
    }
    if (statOf(inode, &status) != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    /* Never cached: every look comes here. */
    fuse_reply_attr(req, &status, 0);
}

static void statfs(fuse_req_t req, fuse_ino_t inode) {
    const int error = hangsRoot ? holdBack(req) : 0;
    (void)inode;
    if (error) {
        fuse_reply_err(req, error);
        return;
    }
    struct statvfs fs;
    memset(&fs, 0, sizeof fs);
    fs.f_bsize = fs.f_frsize = 4096;
    fs.f_blocks = 1024;
    fs.f_bfree = fs.f_bavail = 512;
    fs.f_namemax = 255;
    fuse_reply_statfs(req, &fs);
}

static size_t addEntry(fuse_req_t req, char* buffer, size_t size, size_t used, const char* name,
                       fuse_ino_t inode, off_t next) {
    struct stat status;
    statOf(inode, &status);
    const size_t length = fuse_add_direntry(req, buffer + used, size - used, name, &status, next);
    return length > size - used ? 0 : length;
}

static void readdir(fuse_req_t req, fuse_ino_t inode, size_t size, off_t offset,
                    struct fuse_file_info* info) {
    (void)info;
    const int error = holdBack(req);
    if (error) {
        fuse_reply_err(req, error);
        return;
    }
    static const char* const hugeNames[HugeFiles] = {"huge1", "huge2", "huge3"};
    const char* names[4 + HugeFiles] = {".", "..", "file", "sub"};
    fuse_ino_t inodes[4 + HugeFiles] = {inode, RootInode, FileInode, SubInode};
    size_t count = inode == RootInode ? 4 : 2;
    if (inode == RootInode && hasHugeFiles) {
        for (int i = 0; i < HugeFiles; ++i) {
            names[count] = hugeNames[i];
            inodes[count++] = (fuse_ino_t)(HugeInode + i);
        }
    }
    char buffer[4096];
    size_t used = 0;
    if (size > sizeof buffer)
        size = sizeof buffer;
    for (size_t i = (size_t)offset; i < count; ++i) {
        const size_t added = addEntry(req, buffer, size, used, names[i], inodes[i], (off_t)(i + 1));
        if (added == 0)
            break;
        used += added;
    }
    fuse_reply_buf(req, buffer, used);
}

static const struct fuse_lowlevel_ops operations = {
    .lookup = lookup,
    .getattr = getattr,
    .statfs = statfs,
    .readdir = readdir,
};

static const char* mountPoint = NULL;

/* Ends at once: the kernel fails whatever still waits on the mount once its device is closed. */
static void onExit(int signal) {
    (void)signal;
    umount2(mountPoint, MNT_DETACH);
    _exit(0);
}

int main(int argc, char* argv[]) {
    int exitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--hang=all") == 0)
            hangsRoot = 1;
        else if (strcmp(argv[i], "--hang=listing") == 0)
            hangsRoot = 0;
        else if (strcmp(argv[i], "--huge") == 0)
            hasHugeFiles = 1;
        else if (strncmp(argv[i], "--release-after=", 16) == 0)
            releaseAt = time(NULL) + atoi(argv[i] + 16);
        else if (strncmp(argv[i], "--exit-after=", 13) == 0)
            exitAfter = atoi(argv[i] + 13);
        else
            mountPoint = argv[i];
    }
    if (!mountPoint) {
        fprintf(stderr,
                "usage: %s [--hang=all|listing] [--huge] [--release-after=S] [--exit-after=S] "
                "MOUNTPOINT\n",
                argv[0]);
        return 2;
    }
    char* fuseArguments[] = {argv[0], "-o", "fsname=orvane-hung-fs,subtype=orvane-hung-fs", NULL};
    struct fuse_args arguments = FUSE_ARGS_INIT(3, fuseArguments);
    struct fuse_session* session = fuse_session_new(&arguments, &operations, sizeof operations, NULL);
    if (!session)
        return 1;
    if (fuse_session_mount(session, mountPoint) != 0) {
        fuse_session_destroy(session);
        return 1;
    }
    signal(SIGUSR1, onRelease);
    signal(SIGTERM, onExit);
    signal(SIGINT, onExit);
    signal(SIGALRM, onExit);
    if (exitAfter > 0)
        alarm((unsigned)exitAfter);
    printf("mounted\n");
    fflush(stdout);
    struct fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 64);
    const int result = fuse_session_loop_mt(session, config);
    fuse_loop_cfg_destroy(config);
    fuse_session_unmount(session);
    fuse_session_destroy(session);
    return result == 0 ? 0 : 1;
}
