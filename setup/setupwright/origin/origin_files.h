// What the origin readers and the record writer need of the file system, as a compile-time seam.
// The shipped build passes Win32OriginFiles (origin_win32.h); tests pass an in-memory stand-in. A files
// type `Files` provides:
//
//   using File = ...;                                   movable, closes itself
//   uint32_t ModuleFileName(char16_t* buffer, uint32_t size);   GetModuleFileNameW of the own module
//   File OpenRead(const std::u16string& path, bool shareAll, uint32_t& error);
//       GENERIC_READ, OPEN_EXISTING; sharing read, write and delete with `shareAll`, else read only;
//       `error` is the Windows error code when the open fails
//   bool IsOpen(const File&);
//   bool FileSize(File&, uint64_t& size);
//   bool Seek(File&, uint64_t offset);                  from the beginning
//   bool Read(File&, void* buffer, uint32_t count, uint32_t& got);
//   bool Exists(const std::u16string& path);            GetFileAttributesW succeeds
//   File CreateNew(const std::u16string& path);         GENERIC_WRITE, no sharing, CREATE_NEW
//   bool Write(File&, const void* data, uint32_t count, uint32_t& written);
//   bool Flush(File&);
//   void Close(File&);
//   bool Delete(const std::u16string& path);
//   bool Move(const std::u16string& from, const std::u16string& to, uint32_t flags);   MoveFileExW
//   uint32_t ProcessId();
#pragma once

#include <cstdint>

namespace setupwright {

// The few Windows values the portable code needs.
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kMoveReplaceExisting = 1;
inline constexpr uint32_t kMoveWriteThrough = 8;

}  // namespace setupwright
