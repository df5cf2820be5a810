/*
 * Puts a layer in front of SQLite's default VFS that passes calls on and can make a chosen open,
 * read, write, sync or lock fail. install registers it as the default, so it has to run before the
 * databases under test are opened. arm then sets which call fails and how; the file functions ask
 * strike whether their turn has come and code_for what to return. Plan, counters and the pointer
 * to the real VFS are globals without a lock, shared by all files and connections.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <new>

namespace test_support {
namespace {

struct Plan {
    bool armed = false;
    FileOp op = FileOp::Open;
    // Counts from 1, because strike raises the counter before comparing.
    int nth = 0;
    FileFault fault = FileFault::IoError;
    bool persistent = false;
    int injected = 0;
    // Indexed by the numeric value of FileOp, so those values must stay within 0 to 4.
    std::array<int, 5> calls{};
};
Plan plan;
sqlite3_vfs* real = nullptr;
sqlite3_vfs layer;

// Counts a call of `op`; true when this one is to fail.
bool strike(FileOp op) {
    // Calls are counted even while no fault is armed, so a run without faults can show how many
    // calls there are to choose from.
    int& n = plan.calls[static_cast<std::size_t>(op)];
    ++n;
    if (!plan.armed || plan.op != op) return false;
    // With nth 3, calls 1 and 2 pass and call 3 fails. Call 4 passes again unless the fault is
    // persistent, in which case every later call fails too.
    if (n == plan.nth || (plan.persistent && n > plan.nth)) {
        ++plan.injected;
        return true;
    }
    return false;
}

// The result code a failing call returns, as the default layer would for that fault.
int code_for(FileOp op) {
    switch (plan.fault) {
    case FileFault::DiskFull:
        return SQLITE_FULL;
    case FileFault::Permission:
        // The same missing permission shows up differently by operation: a file cannot be opened,
        // a write meets a read-only database, and the others get the general code.
        return op == FileOp::Open ? SQLITE_CANTOPEN : op == FileOp::Write ? SQLITE_READONLY : SQLITE_PERM;
    case FileFault::IoError:
        break;
    }
    switch (op) {
    case FileOp::Open: return SQLITE_CANTOPEN;
    case FileOp::Read: return SQLITE_IOERR_READ;
    case FileOp::Write: return SQLITE_IOERR_WRITE;
    case FileOp::Sync: return SQLITE_IOERR_FSYNC;
    case FileOp::Lock: return SQLITE_IOERR_LOCK;
    }
    return SQLITE_IOERR;
}

// A file of this layer: the default layer's file follows it in the same allocation.
struct File {
    // Has to stay the first member: SQLite hands over sqlite3_file pointers, and as_file casts
    // them straight to File.
    sqlite3_file base;
    // Points just behind this struct. The room is there because install adds the real layer's file
    // size to szOsFile, the number of bytes SQLite allocates per file.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* as_file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* inner(sqlite3_file* f) { return as_file(f)->inner(); }

// Closing is neither counted nor failed, so the real file is released even while a persistent
// fault is armed.
int x_close(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int x_read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    // A struck call returns before the real layer is reached, so nothing is read and the buffer
    // stays as it was.
    if (strike(FileOp::Read)) return code_for(FileOp::Read);
    return inner(f)->pMethods->xRead(inner(f), buf, amount, offset);
}
int x_write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    if (strike(FileOp::Write)) return code_for(FileOp::Write);
    return inner(f)->pMethods->xWrite(inner(f), buf, amount, offset);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    // Truncating counts as a write. A plain I/O error is turned into SQLite's own code for
    // truncation, while the disk-full and permission codes stay as they are.
    if (strike(FileOp::Write)) return code_for(FileOp::Write) == SQLITE_IOERR_WRITE ? SQLITE_IOERR_TRUNCATE
                                                                                      : code_for(FileOp::Write);
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    if (strike(FileOp::Sync)) return code_for(FileOp::Sync);
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int x_lock(sqlite3_file* f, int level) {
    if (strike(FileOp::Lock)) return code_for(FileOp::Lock);
    return inner(f)->pMethods->xLock(inner(f), level);
}
// Unlocking passes straight through, so an armed lock fault hits the taking of locks and not their
// release.
int x_unlock(sqlite3_file* f, int level) { return inner(f)->pMethods->xUnlock(inner(f), level); }
int x_check_reserved(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int x_file_control(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int x_sector_size(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int x_device(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
// The shared-memory index is a side file of its own: mapping it counts as opening a file, and
// taking its locks as a lock.
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    // Permission and I/O faults both come out as a failure to open the shared memory; just a full
    // disk has its own code.
    if (strike(FileOp::Open)) return plan.fault == FileFault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_SHMOPEN;
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    // The same function takes and releases locks. The flag is tested first, so a release neither
    // raises the lock counter nor fails.
    if ((flags & SQLITE_SHM_LOCK) && strike(FileOp::Lock)) return SQLITE_IOERR_SHMLOCK;
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int x_shm_unmap(sqlite3_file* f, int remove) { return inner(f)->pMethods->xShmUnmap(inner(f), remove); }
int x_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return inner(f)->pMethods->xFetch(inner(f), offset, amount, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), offset, p); }

// The leading 3 is the version of the table and tells SQLite that the shared-memory and fetch
// functions are present. The order is fixed by the SQLite struct.
const sqlite3_io_methods methods = {
    3,          x_close,         x_read,       x_write,        x_truncate,   x_sync,
    x_file_size, x_lock,         x_unlock,     x_check_reserved, x_file_control, x_sector_size,
    x_device,   x_shm_map,       x_shm_lock,   x_shm_barrier,  x_shm_unmap,  x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    File* file = as_file(f);
    // SQLite calls xClose after a failed open if this pointer is set, so it must be null before
    // the first return.
    file->base.pMethods = nullptr;
    if (strike(FileOp::Open)) {
        // A struck open can still succeed here: a file asked for as read-write without the create
        // flag is opened read-only. strike has already counted it as injected. With the create
        // flag the open fails.
        if (plan.fault == FileFault::Permission && (flags & SQLITE_OPEN_READWRITE) && !(flags & SQLITE_OPEN_CREATE)) {
            // As the default layer does for a file it may not write: open it read-only.
            flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
        } else {
            return plan.fault == FileFault::DiskFull ? SQLITE_FULL : SQLITE_CANTOPEN;
        }
    }
    const int rc = real->xOpen(real, name, file->inner(), flags, out_flags);
    // Goes by the inner methods and not by rc: an open that fails but leaves them set still needs
    // its xClose, which SQLite can reach just through this table.
    if (file->inner()->pMethods) file->base.pMethods = &methods;
    return rc;
}

// These calls belong to no open file and are not counted. Each swaps the layer's own pointer for
// the real VFS, which expects to receive itself.
int x_delete(sqlite3_vfs*, const char* name, int sync) { return real->xDelete(real, name, sync); }
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) { return real->xAccess(real, name, flags, out); }
int x_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real->xFullPathname(real, name, size, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return real->xDlOpen(real, name); }
void x_dl_error(sqlite3_vfs*, int size, char* out) { real->xDlError(real, size, out); }
void (*x_dl_sym(sqlite3_vfs*, void* handle, const char* name))(void) { return real->xDlSym(real, handle, name); }
void x_dl_close(sqlite3_vfs*, void* handle) { real->xDlClose(real, handle); }
int x_randomness(sqlite3_vfs*, int size, char* out) { return real->xRandomness(real, size, out); }
int x_sleep(sqlite3_vfs*, int micros) { return real->xSleep(real, micros); }
int x_current_time(sqlite3_vfs*, double* out) { return real->xCurrentTime(real, out); }
int x_last_error(sqlite3_vfs*, int size, char* out) { return real->xGetLastError(real, size, out); }
int x_current_time64(sqlite3_vfs*, sqlite3_int64* out) { return real->xCurrentTimeInt64(real, out); }

}  // namespace

const char* op_name(FileOp op) {
    switch (op) {
    case FileOp::Open: return "open";
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::Sync: return "sync";
    case FileOp::Lock: return "lock";
    }
    return "?";
}

const char* fault_name(FileFault fault) {
    switch (fault) {
    case FileFault::IoError: return "I/O error";
    case FileFault::DiskFull: return "disk full";
    case FileFault::Permission: return "permission";
    }
    return "?";
}

void FaultVfs::install() {
    // A second run would find this layer as the default and make it forward to itself without end.
    if (real) return;
    sqlite3_initialize();
    // A null name asks for the current default, so this has to come before the registration below.
    real = sqlite3_vfs_find(nullptr);
    std::memset(&layer, 0, sizeof layer);
    // Version 2 covers the functions up to xCurrentTimeInt64. The later system-call members stay
    // null from the memset and are not used by SQLite at this version.
    layer.iVersion = 2;
    layer.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    layer.mxPathname = real->mxPathname;
    layer.zName = "fault-injecting";
    layer.xOpen = x_open;
    layer.xDelete = x_delete;
    layer.xAccess = x_access;
    layer.xFullPathname = x_full_pathname;
    layer.xDlOpen = x_dl_open;
    layer.xDlError = x_dl_error;
    layer.xDlSym = x_dl_sym;
    layer.xDlClose = x_dl_close;
    layer.xRandomness = x_randomness;
    layer.xSleep = x_sleep;
    layer.xCurrentTime = x_current_time;
    layer.xGetLastError = x_last_error;
    layer.xCurrentTimeInt64 = x_current_time64;
    // The 1 makes this layer the default, so connections that name no VFS go through it.
    sqlite3_vfs_register(&layer, 1);
}

void FaultVfs::arm(FileOp op, int nth, FileFault fault, bool persistent) {
    // Replaces the whole plan, so all counters restart and nth counts from this call on, not from
    // the start of the process.
    plan = Plan{true, op, nth, fault, persistent, 0, {}};
}

void FaultVfs::disarm() {
    // The number of injected faults is kept and can still be read afterwards. The call counters
    // are cleared, so they must be read before disarming.
    plan.armed = false;
    plan.calls = {};
}

int FaultVfs::injected() { return plan.injected; }

int FaultVfs::calls(FileOp op) { return plan.calls[static_cast<std::size_t>(op)]; }

}  // namespace test_support
