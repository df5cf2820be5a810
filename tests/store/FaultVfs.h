#pragma once
// A SQLite file layer for tests that fails chosen file operations, the way SQLite tests
// itself: it wraps the default layer and, once armed, fails the n-th open, read, write, sync or
// lock (counted over every file of every connection) with an I/O error, a full disk or a
// permission error, either once or from then on. Installed as the default layer, so code under
// test uses it without knowing.
#include <string>

namespace test_support {

enum class FileOp { Open, Read, Write, Sync, Lock };
enum class FileFault { IoError, DiskFull, Permission };

const char* op_name(FileOp op);
const char* fault_name(FileFault fault);

class FaultVfs {
public:
    // Makes the layer the default one (once per process; later calls do nothing).
    static void install();
    // From now on, the `nth` call (1-based) of `op` fails with `fault`; with `persistent`, every
    // later call of `op` fails too. Resets the counters.
    static void arm(FileOp op, int nth, FileFault fault, bool persistent);
    static void disarm();
    // Faults injected since the last arm().
    static int injected();
    // Calls of `op` seen since the last arm() (or disarm()).
    static int calls(FileOp op);
};

}  // namespace test_support
