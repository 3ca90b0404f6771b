/* Counts the guest instructions that a program runs under QEMU's user-mode emulator, as a plugin that QEMU
 * loads (plugin interface version 1, which Debian 12's qemu-user 7.2 speaks and ships no header for).
 *
 *     qemu-arm -plugin qemu-count.so,out=FILE PROGRAM ...
 *
 * writes "instructions N" to FILE when the program ends. A program can mark where its measured work starts
 * with the system call write(-1, 0, 0x7a6c766f), which fails and does nothing else; the instructions from
 * the mark on follow, as "marked N". With ",blocks=1" one line a translated block that ran follows,
 * "COUNT OFFSET FILE": its instructions run (from the mark on, if there is one), and where it starts in the
 * file mapped there, from which bench/report names the functions. Build: cc -shared -fPIC -O2. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void* userdata);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);
typedef void (*qemu_plugin_vcpu_syscall_cb_t)(qemu_plugin_id_t id, unsigned int vcpu_index, int64_t num,
                                              uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5,
                                              uint64_t a6, uint64_t a7, uint64_t a8);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb* tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          int flags, void* userdata);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
void qemu_plugin_register_vcpu_syscall_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_syscall_cb_t cb);
/* Only by blocks. */
struct qemu_plugin_insn* qemu_plugin_tb_get_insn(const struct qemu_plugin_tb* tb, size_t index);
void* qemu_plugin_insn_haddr(const struct qemu_plugin_insn* insn);

#define EXPORTED __attribute__((visibility("default")))

EXPORTED int qemu_plugin_version = 1;

/* A translated block: where it is in the emulator's memory, its size and how often it ran. The same code can
 * be translated more than once; each translation is a record of its own. */
struct block {
    uintptr_t address;
    uint64_t instructions;
    uint64_t runs;
    uint64_t runs_at_mark;
    struct block* next;
};

static uint64_t total;
static uint64_t total_at_mark;
static int marked;
static char* out_path;
static int by_blocks;
static struct block* blocks;

/* Callbacks of one translated block may run on several threads at once. */
static void count_block(unsigned int vcpu, void* instructions) {
    (void)vcpu;
    __atomic_add_fetch(&total, (uint64_t)(uintptr_t)instructions, __ATOMIC_RELAXED);
}

static void count_run(unsigned int vcpu, void* record) {
    struct block* b = record;
    (void)vcpu;
    __atomic_add_fetch(&b->runs, 1, __ATOMIC_RELAXED);
}

static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
    size_t n = qemu_plugin_tb_n_insns(tb);
    (void)id;
    if (!by_blocks) {
        qemu_plugin_register_vcpu_tb_exec_cb(tb, count_block, 0, (void*)(uintptr_t)n);
        return;
    }
    struct block* b = calloc(1, sizeof *b);
    if (b == NULL)
        abort();
    b->address = (uintptr_t)qemu_plugin_insn_haddr(qemu_plugin_tb_get_insn(tb, 0));
    b->instructions = n;
    /* Translation is serialised, so the list needs no lock. */
    b->next = blocks;
    blocks = b;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, count_run, 0, b);
}

enum { write_call = 4, mark_word = 0x7a6c766f };

static void system_call(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2,
                        uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8) {
    (void)id, (void)vcpu, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    if (num != write_call || (uint32_t)a1 != UINT32_MAX || a2 != 0 || (uint32_t)a3 != mark_word)
        return;
    marked = 1;
    total_at_mark = __atomic_load_n(&total, __ATOMIC_RELAXED);
    for (struct block* b = blocks; b != NULL; b = b->next)
        b->runs_at_mark = __atomic_load_n(&b->runs, __ATOMIC_RELAXED);
}

/* The files mapped into this process, which holds the guest's memory too. */
struct mapping {
    uintptr_t start, end, offset;
    char path[512];
};

static void write_blocks(FILE* out) {
    FILE* maps = fopen("/proc/self/maps", "r");
    struct mapping* list = NULL;
    size_t used = 0, capacity = 0;
    char line[1024];
    while (maps != NULL && fgets(line, sizeof line, maps) != NULL) {
        unsigned long start, end, offset;
        char path[512] = "";
        if (sscanf(line, "%lx-%lx %*s %lx %*s %*s %511s", &start, &end, &offset, path) != 4 || path[0] != '/')
            continue;
        if (used == capacity) {
            capacity = capacity ? 2 * capacity : 256;
            list = realloc(list, capacity * sizeof *list);
            if (list == NULL)
                abort();
        }
        list[used] = (struct mapping){start, end, offset, ""};
        strcpy(list[used++].path, path);
    }
    if (maps != NULL)
        fclose(maps);
    for (const struct block* b = blocks; b != NULL; b = b->next) {
        if (b->runs == b->runs_at_mark)
            continue;
        const struct mapping* m = NULL;
        for (size_t i = 0; i < used && m == NULL; ++i)
            if (b->address >= list[i].start && b->address < list[i].end)
                m = &list[i];
        unsigned long long count = (unsigned long long)(b->instructions * (b->runs - b->runs_at_mark));
        if (m != NULL)
            fprintf(out, "%llu %lx %s\n", count, (unsigned long)(b->address - m->start + m->offset), m->path);
        else
            fprintf(out, "%llu 0 ?\n", count);
    }
    free(list);
}

static void finished(qemu_plugin_id_t id, void* userdata) {
    (void)id;
    (void)userdata;
    if (by_blocks) {
        total = total_at_mark = 0;
        for (const struct block* b = blocks; b != NULL; b = b->next) {
            total += b->instructions * b->runs;
            total_at_mark += b->instructions * b->runs_at_mark;
        }
    }
    FILE* out = out_path != NULL ? fopen(out_path, "w") : stderr;
    if (out == NULL) {
        perror(out_path);
        return;
    }
    fprintf(out, "instructions %llu\n", (unsigned long long)total);
    if (marked)
        fprintf(out, "marked %llu\n", (unsigned long long)(total - total_at_mark));
    if (by_blocks)
        write_blocks(out);
    if (out != stderr)
        fclose(out);
}

EXPORTED int qemu_plugin_install(qemu_plugin_id_t id, const void* info, int argc, char** argv) {
    (void)info;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "out=", 4) == 0) {
            out_path = strdup(argv[i] + 4);
        } else if (strcmp(argv[i], "blocks=1") == 0) {
            by_blocks = 1;
        } else {
            fprintf(stderr, "qemu-count: unknown option '%s'\n", argv[i]);
            return -1;
        }
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_vcpu_syscall_cb(id, system_call);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
