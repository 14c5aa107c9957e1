// An in-memory file system for the origin readers and the record writer, with failures on request and a
// count of the bytes read. Paths are compared exactly.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "origin_files.h"

namespace setupwright::test {

// A handle stores a path and a position, and its operations look the content up in `files` again.
// It also points back at this object's `openHandles`, so the fake must outlive its handles and
// must not be copied or moved to a new place while a test still holds one.
class FakeOriginFiles {
public:
    struct OpenFile {
        std::u16string path;
        uint64_t position = 0;
        bool writable = false;
    };
    // Counts itself out of `openHandles` when it closes.
    struct Closer {
        int* open = nullptr;
        // unique_ptr calls this only for a non-null file, so the empty File() of a refused open
        // needs no counter.
        void operator()(OpenFile* file) const {
            --*open;
            delete file;
        }
    };
    using File = std::unique_ptr<OpenFile, Closer>;

    // The file system.
    std::map<std::u16string, std::vector<uint8_t>> files;
    std::u16string modulePath = u"C:\\Users\\u\\Downloads\\setup.exe";
    uint32_t moduleResult = 0;  // when not 0, ModuleFileName returns this instead of the path's length
    uint32_t processId = 4242;

    // Failures on request.
    std::map<std::u16string, uint32_t> openErrors;  // path -> Windows error of OpenRead / CreateNew
    std::set<std::u16string> failReads;
    // Failed reads are counted too, so the number is the position in the order of all Read calls.
    int failReadNumber = -1;  // the read (counted from 0 over all files) that fails
    bool failSize = false;
    bool failSeek = false;
    uint32_t shortWriteBy = 0;  // bytes missing from the next write
    bool failWrite = false;
    bool failFlush = false;
    bool failMove = false;

    // What happened.
    uint64_t bytesRead = 0;
    int reads = 0;
    int openHandles = 0;  // open now
    std::vector<uint32_t> moveFlags;
    // One entry per OpenRead call, refused ones included, so an empty list proves that no open for
    // reading was tried.
    std::vector<bool> shareAllOpens;

    void Put(const std::u16string& path, const std::string& text) { files[path].assign(text.begin(), text.end()); }
    std::string Text(const std::u16string& path) const {
        // `at` throws for an unknown path, so a test cannot mistake a missing file for an empty
        // one.
        const auto& bytes = files.at(path);
        return std::string(bytes.begin(), bytes.end());
    }

    uint32_t ModuleFileName(char16_t* buffer, uint32_t size) {
        if (moduleResult != 0) return moduleResult;
        // A path that is too long is cut and the result equals `size`, as on Windows. No
        // terminator is written, so the caller must go by the returned length.
        const size_t n = std::min<size_t>(modulePath.size(), size);
        std::memcpy(buffer, modulePath.data(), n * sizeof(char16_t));
        return static_cast<uint32_t>(n);
    }

    File OpenRead(const std::u16string& path, bool shareAll, uint32_t& error) {
        shareAllOpens.push_back(shareAll);
        // Checked before existence, so an open can be made to fail for a file that is present.
        if (auto it = openErrors.find(path); it != openErrors.end()) {
            error = it->second;
            return File();
        }
        if (!files.count(path)) {
            error = kErrorFileNotFound;
            return File();
        }
        error = 0;
        return Opened(path, false);
    }
    bool IsOpen(const File& file) { return file != nullptr; }
    bool FileSize(File& file, uint64_t& size) {
        if (failSize) return false;
        size = files[file->path].size();
        return true;
    }
    bool Seek(File& file, uint64_t offset) {
        if (failSeek) return false;
        // A position past the end is accepted. The next Read then succeeds with 0 bytes.
        file->position = offset;
        return true;
    }
    bool Read(File& file, void* buffer, uint32_t count, uint32_t& got) {
        got = 0;
        // The counter comes first in the condition, so it advances on every call, whichever
        // failure applies.
        if (reads++ == failReadNumber || failReads.count(file->path)) return false;
        const auto& bytes = files[file->path];
        if (file->position < bytes.size()) {
            // In a 100-byte file at position 90, a request for 64 bytes gets 10. A short read
            // still returns true, so callers must check `got`.
            got = static_cast<uint32_t>(std::min<uint64_t>(count, bytes.size() - file->position));
            std::memcpy(buffer, bytes.data() + file->position, got);
            file->position += got;
        }
        bytesRead += got;
        return true;
    }
    bool Exists(const std::u16string& path) { return files.count(path) != 0; }
    File CreateNew(const std::u16string& path) {
        // Refuses an existing file, as the name says, and gives no error code, only an empty
        // handle.
        if (openErrors.count(path) || files.count(path) || !FolderExists(path)) return File();
        // Makes the empty file at once, so it exists even if the first write fails.
        files[path];
        return Opened(path, true);
    }
    bool Write(File& file, const void* data, uint32_t count, uint32_t& written) {
        written = 0;
        if (failWrite) return false;
        // The minimum keeps the unsigned subtraction from wrapping. With `count` 10, a shortfall
        // of 3 writes 7 bytes and one of 20 writes none, and the call still returns true.
        written = count - std::min(count, shortWriteBy);
        auto& bytes = files[file->path];
        const auto* p = static_cast<const uint8_t*>(data);
        // Appends whatever the handle's position, which suits a new file written from front to
        // back.
        bytes.insert(bytes.end(), p, p + written);
        return true;
    }
    bool Flush(File&) { return !failFlush; }
    void Close(File& file) { file.reset(); }
    bool Delete(const std::u16string& path) { return files.erase(path) != 0; }
    bool Move(const std::u16string& from, const std::u16string& to, uint32_t flags) {
        // Recorded before any failure, so a test can check the flags of a refused move too.
        moveFlags.push_back(flags);
        if (failMove || !files.count(from)) return false;
        // An existing target is replaced only when the caller asks for it. Otherwise both files
        // stay as they are.
        if (files.count(to) && !(flags & kMoveReplaceExisting)) return false;
        files[to] = files[from];
        files.erase(from);
        return true;
    }
    uint32_t ProcessId() { return processId; }

    // Folders that exist; a file's folder must be among them for CreateNew.
    std::set<std::u16string> folders = {u"C:\\Apps\\Tallisk"};

private:
    File Opened(const std::u16string& path, bool writable) {
        // Paired with the decrement in Closer, so the count returns to 0 once every handle is
        // closed or dropped.
        ++openHandles;
        return File(new OpenFile{path, 0, writable}, Closer{&openHandles});
    }
    bool FolderExists(const std::u16string& path) const {
        // Only the direct parent is looked up, and only a backslash separates, so a path without
        // one has no folder and CreateNew fails.
        const size_t slash = path.find_last_of(u'\\');
        return slash != std::u16string::npos && folders.count(path.substr(0, slash));
    }
};

}  // namespace setupwright::test
