/*
 * Waits for a process to end and, if its session marker is still a regular file, leaves a record
 * of the exit code. RunWatch settles the outcome first and calls WriteExitRecord only when there
 * is something to report. The record is written to a temporary file, flushed, closed and then
 * moved over the final path, and a failed step after its creation deletes that file.
 */
#include "watch.h"

#include <windows.h>

#include "exit_record.h"
#include "win32_handles.h"

namespace endwarden {

uint64_t CurrentUnixTimeMs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return UnixMsFromFileTime((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

// A directory at the path counts as absent, and so does a path whose attributes cannot be read.
bool IsRegularFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WriteExitRecord(const std::u16string& recordPath, uint32_t processId, uint32_t exitCode) {
    const auto text = FormatExitRecord(processId, exitCode, CurrentUnixTimeMs());
    if (!text) {
        return false;
    }
    // Lies beside the record, so the move stays within one directory; the watcher's own process id
    // keeps concurrent watchers apart.
    const std::u16string temporary = TemporaryRecordPath(recordPath, GetCurrentProcessId());
    ScopedHandle file(CreateFileW(wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    if (!file.valid()) {
        return false;
    }
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(text->size());
    if (!WriteFile(file.get(), text->data(), size, &written, nullptr) || written != size ||
        !FlushFileBuffers(file.get())) {
        // The file was opened without sharing, so it must be closed before DeleteFileW can remove
        // it.
        file.reset();
        DeleteFileW(wide(temporary));
        return false;
    }
    file.reset();
    // Readers see the old record or the new one, never a partial file.
    if (!MoveFileExW(wide(temporary), wide(recordPath), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(wide(temporary));
        return false;
    }
    return true;
}

ExitCode RunWatch(uint32_t processId, const std::u16string& sessionMarkerPath, const std::u16string& exitRecordPath) {
    ScopedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.valid()) {
        return ExitCode::ProcessNotOpened;
    }
    DWORD exitCode = 0;
    // The wait must come first: a process that is still running reports STILL_ACTIVE (259) as its
    // exit code.
    const bool ended =
        WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process.get(), &exitCode);
    process.reset();
    if (!ended) {
        return ExitCode::Ok;  // nothing is known about the end, so nothing is recorded
    }
    if (!IsRegularFile(sessionMarkerPath)) {
        return ExitCode::Ok;  // the marker is gone: a clean shutdown
    }
    return WriteExitRecord(exitRecordPath, processId, exitCode) ? ExitCode::Ok : ExitCode::RecordNotWritten;
}

}  // namespace endwarden
