// Writing a file whole or not at all: the bytes go to a temporary file
// beside the target, which is flushed to disk (unless the caller says it
// need not be) and renamed over the target only when everything was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// Whether Commit() waits until the bytes are on the disk before the rename.
// kSynced is for files that matter one by one (a tool's output, a
// screenshot): after a crash or power cut the target holds either the old
// bytes or all of the new. kUnsynced is for long runs of files that are
// made again as a whole if the run is lost (a capture's frames): the
// rename still hides a half-written file from readers, but after a power
// cut a file may be empty.
enum class Durability { kSynced, kUnsynced };

// The output file, open for writing. A symbolic link is followed to the
// file it names (the temporary goes beside that file, so the link stays a
// link); an existing output that is not a regular file (a folder, device,
// FIFO or socket) is refused and left as it is. Every problem is one line
// that starts with the name given.
//
//   SafeFile out(path);
//   out.Write(chunk, n);  ... as often as needed
//   std::string problem = out.Commit();  // or Abort(), or let it go
//
// A SafeFile that is neither committed nor aborted removes its temporary
// when it goes, leaving the old file (or none) as it was.
class SafeFile {
 public:
  explicit SafeFile(const std::filesystem::path& file, Durability durability = Durability::kSynced);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Appends bytes; false once anything has failed (then problem() says what
  // and later writes do nothing).
  bool Write(const void* data, size_t size);
  bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
  // Flushes the bytes to disk (when kSynced) and puts the file in place. Returns an empty
  // string, or the problem; on failure nothing is left behind.
  std::string Commit();
  // Drops what was written; the target stays as it was.
  void Abort();
  // The first problem met (opening included), or an empty string.
  const std::string& problem() const { return problem_; }
  bool ok() const { return problem_.empty(); }
  // Where the bytes end up: the target with symbolic links followed.
  const std::filesystem::path& target() const { return target_; }

 private:
  void Fail(const std::string& what);
  void Fail(const std::string& what, int error);

  std::filesystem::path name_;       // as given, for the messages
  std::filesystem::path target_;     // the regular file to replace or create
  std::filesystem::path temporary_;  // beside target_, while open
  int fd_ = -1;
  Durability durability_;
  std::string problem_;
};

// Where the bytes for `file` belong, for a writer that cannot go through a
// SafeFile (one that seeks back, or renames its own temporary): the regular
// file it names, symbolic links followed, existing or not. An empty string
// with `target` set, or the problem as SafeFile says it (a folder, device,
// FIFO or socket is refused).
std::string OutputTarget(const std::filesystem::path& file, std::filesystem::path& target);

// The whole of `bytes` to `file` through a SafeFile: an empty string, or
// the problem naming the file.
std::string WriteFileSafely(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                            Durability durability = Durability::kSynced);
