#pragma once
// The application's own record of its crashes. At start the program opens a record file of its own in
// the diagnostics folder and installs handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. When one
// of them arrives, its handler appends one raw record to that file (the signal, the time, the program's
// version, and the return addresses with their module's file name and offset) and lets the signal end
// the process as it would have without it. The next start collects the records that ended processes left
// and turns each into one payload for the diagnostics folder.
//
// Nothing personal goes into a record: module file names only, never their folders (a path can hold the
// user's name), no arguments, environment or window titles.
//
// A record file is "crashes-<random>.records", locked (flock) by its process for the process's life, so
// that a collection never takes the file of a program still running; it appears under that name only
// once locked. Its text, one fact a line:
//
//     started <seconds since 1970>
//     crash
//     signal <number>
//     time <seconds since 1970>
//     version <the program's version>
//     frame <hexadecimal offset> <module file name>      (innermost first)
//     end
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/feedback/diagnostics.h"

namespace rirazovar::CrashRecorder {

// Opens the record file in the folder (making the folder) and installs the handlers, each on an
// alternate stack of the calling thread (so that the main thread's stack overflowing is recorded too).
// Once per process: later calls do nothing and give false, as does a file that cannot be made (then no
// handler is installed). Never throws.
bool install(const std::filesystem::path& folder, std::string_view appVersion);

// The records of the record files in the folder that no running process holds, one payload per crash
// (the period from the process's start to the crash); those files are deleted once read. A file that
// cannot be read stays for the next collection. Never throws.
[[nodiscard]] std::vector<DiagnosticPayload> collect(const std::filesystem::path& folder);

// The payloads of one record file's text. A record cut short keeps what it holds when it has its signal
// and time; lines it does not know are passed over.
[[nodiscard]] std::vector<DiagnosticPayload> payloads(std::string_view records);

// "SIGSEGV" … for the five signals recorded, else "SIG" and the number.
[[nodiscard]] std::string signalName(int signal);

}  // namespace rirazovar::CrashRecorder
