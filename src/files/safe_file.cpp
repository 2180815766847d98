// The safe file writer: target resolution, the temporary file and the rename.
#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Linux gives up after 40 links as well.
constexpr int kMaxLinks = 40;

// Names the file type for the refusal message; Resolve calls it only after ruling out links and
// regular files.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// Follows symbolic links from `file` to the file the bytes belong in. An
// empty string, with `target` and (when it exists) its `mode` set, or why
// the output cannot be written.
std::string Resolve(const fs::path& file, fs::path& target, mode_t& mode, bool& exists) {
  fs::path p = file;
  // The loop runs kMaxLinks + 1 times, so at most 40 links are followed before the path must reach
  // a file or nothing.
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    // lstat sees a link itself instead of following it, so each link is counted.
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return std::string("cannot write (") + std::strerror(errno) + ")";
      // A missing name, a dangling link's end included, is where the new file will be made.
      target = p;
      exists = false;
      return {};
    }
    if (S_ISLNK(st.st_mode)) {
      std::error_code ec;
      const fs::path to = fs::read_symlink(p, ec);
      if (ec) return "cannot write: a symbolic link that cannot be read (" + ec.message() + ")";
      // A relative link is read from the folder that holds the link.
      p = to.is_absolute() ? to : p.parent_path() / to;
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      const std::string kind = KindOf(st.st_mode);
      return "cannot write: " + (p == file ? "it is " + kind : "it leads to " + p.string() + ", " + kind) +
             ", not a regular file";
    }
    target = p;
    // Permission bits, set-id and sticky bits included, for the replacement to copy.
    mode = st.st_mode & 07777;
    exists = true;
    return {};
  }
  return "cannot write: more than " + std::to_string(kMaxLinks) + " symbolic links in a row";
}

}  // namespace

SafeFile::SafeFile(const fs::path& file, Durability durability) : name_(file), durability_(durability) {
  mode_t mode = 0;
  bool exists = false;
  // On failure fd_ stays -1, so Write returns false and Commit returns the problem.
  if (std::string p = Resolve(file, target_, mode, exists); !p.empty()) {
    problem_ = name_.string() + ": " + p;
    return;
  }
  // A name no other writer uses at the same time: this process's number and
  // a count of the files it has opened.
  static std::atomic<unsigned> serial{0};
  // Up to 100 names: O_EXCL refuses a name that already exists, which moves on to the next serial;
  // any other error ends the search.
  for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
    temporary_ = target_;
    temporary_ += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(serial++);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    // errno is saved before anything else can change it.
    const int error = errno;
    temporary_.clear();
    Fail("cannot write", error);
    return;
  }
  // A file that is replaced keeps its permissions.
  if (exists && ::fchmod(fd_, mode) != 0) Fail("cannot write", errno);
}

SafeFile::~SafeFile() { Abort(); }

void SafeFile::Fail(const std::string& what) {
  if (problem_.empty()) problem_ = name_.string() + ": " + what;
}

void SafeFile::Fail(const std::string& what, int error) { Fail(what + " (" + std::strerror(error) + ")"); }

bool SafeFile::Write(const void* data, size_t size) {
  if (!ok() || fd_ < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    // Interrupted calls are retried and short writes carry on from where they stopped; a write of
    // 0 bytes is reported as a full disk.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail("cannot write", n < 0 ? errno : ENOSPC);
      return false;
    }
    p += n;
    size -= size_t(n);
  }
  return true;
}

std::string SafeFile::Commit() {
  // A second Commit reports a problem instead of renaming again.
  if (ok() && fd_ < 0) Fail("is already finished");
  if (ok()) {
    if (durability_ == Durability::kSynced && ::fsync(fd_) != 0) Fail("cannot write", errno);
    const int fd = fd_;
    // fd_ is cleared before close so Abort never closes it twice, even when close fails.
    fd_ = -1;
    if (::close(fd) != 0) Fail("cannot write", errno);
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (ok() && std::rename(temporary_.c_str(), target_.c_str()) != 0) Fail("cannot put it in place", errno);
  }
  if (ok()) {
    temporary_.clear();
  } else {
    Abort();
  }
  return problem_;
}

void SafeFile::Abort() {
  // Nothing is left to undo after a successful Commit, so the destructor then records no problem.
  if (fd_ < 0 && temporary_.empty()) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  // Fail keeps the first problem, so "not written" shows only when nothing else failed.
  Fail("not written");
}

std::string OutputTarget(const fs::path& file, fs::path& target) {
  mode_t mode = 0;
  bool exists = false;
  const std::string problem = Resolve(file, target, mode, exists);
  return problem.empty() ? problem : file.string() + ": " + problem;
}

std::string WriteFileSafely(const fs::path& file, std::span<const uint8_t> bytes, Durability durability) {
  SafeFile out(file, durability);
  // Write's result is not checked: Commit returns the first problem either way.
  out.Write(bytes);
  return out.Commit();
}
