// The safe file writer: what it replaces, what it refuses, and that a
// failure anywhere leaves the old file and no temporary behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/safe_file.h"

namespace fs = std::filesystem;

namespace {

// Every test writes into its own folder, dir_, which SetUp fills from FreshTestDir, so Others can
// treat any unexpected name in it as a temporary the writer left behind.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestDir("safe_file");
  }
  // Reads the whole file as raw bytes, so the comparisons below see exactly what was written.
  static std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Writes in binary mode and truncates any existing file, which gives each test a known old
  // content.
  static void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
  // Names in the folder besides those expected: temporaries left behind.
  std::vector<std::string> Others(std::initializer_list<std::string> expected) const {
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
    }
    return others;
  }
  fs::path dir_;
};

TEST_F(SafeFileTest, WritesNewAndReplacesOldKeepingItsPermissions) {
  // An empty string from WriteFileSafely means success; any other value is the problem text.
  EXPECT_EQ(WriteFileSafely(dir_ / "new.dat", Bytes("fresh")), "");
  EXPECT_EQ(Slurp(dir_ / "new.dat"), "fresh");
  EXPECT_EQ(WriteFileSafely(dir_ / "new.dat", Bytes("quick"), Durability::kUnsynced), "");
  EXPECT_EQ(Slurp(dir_ / "new.dat"), "quick");

  // The old content is longer than the new one, so a writer that wrote over the file in place
  // would leave old bytes at the end.
  Put(dir_ / "old.dat", "a much longer old content");
  ::chmod((dir_ / "old.dat").c_str(), 0640);
  SafeFile out(dir_ / "old.dat");
  for (const char* chunk : {"in ", "three ", "chunks"}) EXPECT_TRUE(out.Write(chunk, std::strlen(chunk)));
  EXPECT_EQ(Slurp(dir_ / "old.dat"), "a much longer old content") << "replaced only on commit";
  EXPECT_EQ(out.Commit(), "");
  EXPECT_EQ(Slurp(dir_ / "old.dat"), "in three chunks");
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "old.dat").c_str(), &st), 0);
  // The mask 07777 keeps the permission and setuid/setgid/sticky bits and drops the file-type
  // bits, so only the mode is compared.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Neither the one-call writes nor the chunked SafeFile leave a temporary in the folder.
  EXPECT_TRUE(Others({"new.dat", "old.dat"}).empty());
}

TEST_F(SafeFileTest, SymbolicLinksAreFollowedAndStayLinks) {
  fs::create_directories(dir_ / "real");
  Put(dir_ / "real" / "target.dat", "old");
  fs::create_symlink("real/target.dat", dir_ / "link.dat");              // relative
  fs::create_symlink(dir_ / "link.dat", dir_ / "link2.dat");             // a chain
  fs::create_symlink("real/not-yet.dat", dir_ / "dangling.dat");         // to a file still to be made
  // The write follows link2.dat, then link.dat, and lands in real/target.dat.
  EXPECT_EQ(WriteFileSafely(dir_ / "link2.dat", Bytes("through two links")), "");
  EXPECT_EQ(WriteFileSafely(dir_ / "dangling.dat", Bytes("made")), "");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.dat"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link2.dat"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.dat"));
  EXPECT_EQ(Slurp(dir_ / "real" / "target.dat"), "through two links");
  EXPECT_EQ(Slurp(dir_ / "real" / "not-yet.dat"), "made");
  // The link keeps its relative text; the writer does not replace it with a path or a file.
  EXPECT_EQ(fs::read_symlink(dir_ / "link.dat"), "real/target.dat");

  // The link points to itself and can never resolve, so the writer refuses it with a message that
  // mentions symbolic links.
  fs::create_symlink("loop.dat", dir_ / "loop.dat");
  EXPECT_NE(WriteFileSafely(dir_ / "loop.dat", Bytes("x")).find("symbolic links"), std::string::npos);
}

TEST_F(SafeFileTest, OutputsThatAreNotRegularFilesAreRefusedAndKept) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (dir_ / "socket").string();
  // The socket path must fit in sun_path with its terminating zero, because strcpy does not check
  // the length.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock_path.c_str());
  // Binding to a path creates the socket file in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_symlink("fifo", dir_ / "to-fifo");
  const struct {
    const char* name;
    const char* says;
    fs::file_type stays;
  } cases[] = {
      {"fifo", "it is a FIFO, not a regular file", fs::file_type::fifo},
      {"folder", "it is a folder, not a regular file", fs::file_type::directory},
      {"socket", "it is a socket, not a regular file", fs::file_type::socket},
      {"to-fifo", "it leads to", fs::file_type::fifo},
  };
  // A writer that skips the flush to disk refuses the same outputs.
  for (const Durability durability : {Durability::kSynced, Durability::kUnsynced}) {
    for (const auto& c : cases) {
      const std::string problem = WriteFileSafely(dir_ / c.name, Bytes("never"), durability);
      // rfind from position 0 returning 0 means the text begins with the path and then ": cannot
      // write: ".
      EXPECT_EQ(problem.rfind((dir_ / c.name).string() + ": cannot write: ", 0), 0u) << problem;
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
      EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
      // A refused output keeps its type, so the writer left it untouched.
      EXPECT_EQ(fs::status(dir_ / c.name).type(), c.stays) << c.name;
    }
  }
  ::close(sock);
  // A refused write leaves no temporary beside the four outputs.
  EXPECT_TRUE(Others({"fifo", "folder", "socket", "to-fifo"}).empty());
}

// A write that fails half way (here: the file size limit, as a full disk
// would) and an abandoned file both leave the old file and nothing else.
TEST_F(SafeFileTest, FailureOrAbortKeepsTheOldFile) {
  Put(dir_ / "keep.dat", "old");
  {
    SafeFile out(dir_ / "keep.dat");
    out.Write("new", 3);
    out.Abort();
    // After Abort, further writes fail and Commit reports a problem, so an abandoned file can
    // never be committed.
    EXPECT_FALSE(out.Write("more", 4));
    EXPECT_FALSE(out.Commit().empty());
  }
  { SafeFile(dir_ / "keep.dat").Write("dropped", 7); }

  // With SIGXFSZ ignored, going over the size limit makes the write fail with an error instead of
  // ending the process.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit;
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, to 1000 bytes, so the 5000-byte write below must fail partway.
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  SafeFile out(dir_ / "keep.dat");
  const std::vector<uint8_t> big(5000, 7);
  const bool wrote = out.Write(big);
  // Commit after the failed write returns the system error text.
  const std::string problem = out.Commit();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // The old limit and signal handling are restored before any expectation, so a failed check does
  // not leave them changed for later tests.
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(problem, (dir_ / "keep.dat").string() + ": cannot write (File too large)");

  // The abort, the SafeFile destroyed without Commit and the failed write all leave the old
  // content, and none of them leaves a temporary.
  EXPECT_EQ(Slurp(dir_ / "keep.dat"), "old");
  EXPECT_TRUE(Others({"keep.dat"}).empty());
  // A missing parent folder is reported with the system's "No such file or directory" text.
  EXPECT_NE(WriteFileSafely(dir_ / "no" / "such" / "folder.dat", Bytes("x")).find("No such file or directory"),
            std::string::npos);
}

}  // namespace
