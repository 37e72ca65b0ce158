/* The floor the program's saves are measured against: a small static C
 * program that does nothing but the durable replace of each file named,
 * with no forms, no calculation and no screens. For each file: read it
 * whole, write the same bytes under the temporary name NAME.$$$ (created
 * exclusively), flush it to the disk, optionally keep the old file as
 * NAME.BKN (a hard link under a temporary name renamed over the backup),
 * rename the temporary file over the file, and flush the folder.
 *
 *   re91_floor [-j THREADS] [--backup] [--shared-syncs] FILE...
 *
 * With -j the files are shared out among that many threads, one file at a
 * time. --shared-syncs does the files of each thread as one batch: every
 * temporary file written, then all flushed, then the backups and renames,
 * then each folder flushed once (folders are compared by name).
 * The exit status is 0 when every file was replaced, 1 otherwise. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { name_room = 4096, batch_room = 4096 };

static char** files;
static int file_count;
static int keep_backup;
static int shared_syncs;
static atomic_int next_file;
static atomic_int failures;

/* NAME with its extension replaced by ext (".$$$", ".BKN"). */
static int with_extension(char* out, const char* name, const char* ext)
{
    const char* slash = strrchr(name, '/');
    const char* dot = strrchr(name, '.');
    size_t stem = dot && (!slash || dot > slash) ? (size_t)(dot - name) : strlen(name);
    if (stem + strlen(ext) + 1 > name_room) return 0;
    memcpy(out, name, stem);
    strcpy(out + stem, ext);
    return 1;
}

static int folder_of(char* out, const char* name)
{
    const char* slash = strrchr(name, '/');
    if (!slash) {
        strcpy(out, ".");
        return 1;
    }
    size_t size = slash == name ? 1 : (size_t)(slash - name);
    if (size + 1 > name_room) return 0;
    memcpy(out, name, size);
    out[size] = 0;
    return 1;
}

static int flush_folder(const char* name)
{
    char folder[name_room];
    if (!folder_of(folder, name)) return 0;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

/* The old file's bytes under the temporary name; the open descriptor of
 * the temporary file, or -1. */
static int write_temporary(const char* name, const char* temp)
{
    int in = open(name, O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat info;
    if (fstat(in, &info) != 0) {
        close(in);
        return -1;
    }
    char* bytes = malloc(info.st_size > 0 ? (size_t)info.st_size : 1);
    ssize_t got = bytes ? read(in, bytes, (size_t)info.st_size) : -1;
    close(in);
    int out = got == info.st_size ? open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644) : -1;
    if (out >= 0 && write(out, bytes, (size_t)got) != got) {
        close(out);
        unlink(temp);
        out = -1;
    }
    free(bytes);
    return out;
}

/* The old file becomes the backup, the temporary file the file. */
static int put_in_place(const char* name, const char* temp)
{
    if (keep_backup) {
        char backup[name_room];
        char link_name[name_room];
        if (!with_extension(backup, name, ".BKN") || !with_extension(link_name, name, ".BK$")) return 0;
        unlink(link_name);
        if (link(name, link_name) != 0 || rename(link_name, backup) != 0) return 0;
    }
    return rename(temp, name) == 0;
}

static int replace_one(const char* name)
{
    char temp[name_room];
    if (!with_extension(temp, name, ".$$$")) return 0;
    int fd = write_temporary(name, temp);
    if (fd < 0) return 0;
    int ok = fsync(fd) == 0;
    close(fd);
    ok = ok && put_in_place(name, temp);
    if (!ok) unlink(temp);
    return ok && flush_folder(name);
}

static void replace_batch(int* batch, int count)
{
    static _Thread_local int fds[batch_room];
    for (int k = 0; k < count; ++k) {
        char temp[name_room];
        fds[k] = with_extension(temp, files[batch[k]], ".$$$") ? write_temporary(files[batch[k]], temp) : -1;
    }
    for (int k = 0; k < count; ++k) {
        if (fds[k] >= 0 && fsync(fds[k]) != 0) {
            close(fds[k]);
            fds[k] = -1;
        }
    }
    for (int k = 0; k < count; ++k) {
        char temp[name_room];
        with_extension(temp, files[batch[k]], ".$$$");
        if (fds[k] < 0) {
            atomic_fetch_add(&failures, 1);
            continue;
        }
        close(fds[k]);
        if (!put_in_place(files[batch[k]], temp)) {
            unlink(temp);
            atomic_fetch_add(&failures, 1);
            fds[k] = -1;
        }
    }
    /* One flush per folder. */
    char flushed[batch_room > 64 ? 64 : batch_room][256];
    int folders = 0;
    for (int k = 0; k < count; ++k) {
        char folder[name_room];
        if (fds[k] < 0 || !folder_of(folder, files[batch[k]])) continue;
        int seen = 0;
        for (int f = 0; f < folders && !seen; ++f) seen = strcmp(flushed[f], folder) == 0;
        if (seen) continue;
        if (!flush_folder(files[batch[k]])) atomic_fetch_add(&failures, 1);
        if (folders < 64 && strlen(folder) < 256) strcpy(flushed[folders++], folder);
    }
}

static void* worker(void* unused)
{
    (void)unused;
    static _Thread_local int batch[batch_room];
    int count = 0;
    for (;;) {
        int k = atomic_fetch_add(&next_file, 1);
        if (k >= file_count) break;
        if (!shared_syncs) {
            if (!replace_one(files[k])) atomic_fetch_add(&failures, 1);
            continue;
        }
        batch[count++] = k;
        if (count == batch_room) {
            replace_batch(batch, count);
            count = 0;
        }
    }
    if (count > 0) replace_batch(batch, count);
    return NULL;
}

int main(int argc, char** argv)
{
    int threads = 1;
    int k = 1;
    for (; k < argc && argv[k][0] == '-'; ++k) {
        if (strcmp(argv[k], "-j") == 0 && k + 1 < argc) threads = atoi(argv[++k]);
        else if (strcmp(argv[k], "--backup") == 0) keep_backup = 1;
        else if (strcmp(argv[k], "--shared-syncs") == 0) shared_syncs = 1;
        else {
            fprintf(stderr, "usage: re91_floor [-j THREADS] [--backup] [--shared-syncs] FILE...\n");
            return 2;
        }
    }
    files = argv + k;
    file_count = argc - k;
    if (threads < 1) threads = 1;
    if (threads == 1) {
        worker(NULL);
    } else {
        pthread_t ids[256];
        if (threads > 256) threads = 256;
        for (int t = 0; t < threads; ++t) pthread_create(&ids[t], NULL, worker, NULL);
        for (int t = 0; t < threads; ++t) pthread_join(ids[t], NULL);
    }
    return atomic_load(&failures) == 0 ? 0 : 1;
}
