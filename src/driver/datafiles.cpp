// Data files, found in the data folder without regard to letter case.
#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include "driver/driver.h"

namespace {
// Lookups go to the current folder until SetDataDir() or SelectDataDir() names another, and
// MissingDataHint() then lists only that folder.
std::filesystem::path g_data_dir = ".";
std::vector<std::filesystem::path> g_searched = {"."};

// Compares byte by byte after std::tolower. Each byte is cast to unsigned char first, because
// std::tolower needs a value an unsigned char can hold, and bytes above 127 would otherwise be
// negative.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}
}  // namespace

void SetDataDir(const std::filesystem::path& dir) {
  // An empty path stands for the current folder. This also cuts the searched list down to this one
  // folder, so a later hint names only it.
  g_data_dir = dir.empty() ? "." : dir;
  g_searched = {g_data_dir};
}

const std::filesystem::path& DataDir() { return g_data_dir; }

bool HoldsShowData(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error_code form never throws: a folder that is missing or can't be read ends the loop, and
  // the answer is false.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A picture is any name longer than four characters that ends in ".pzx" in any case, e.g.
    // "TECCNO.PZX". A name that is only ".pzx" does not count.
    const bool picture = name.size() > 4 && SameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".pzx");
    // A folder that happens to be named like a data file is not counted.
    if ((picture || SameIgnoringCase(name, "ltanssi.xm")) && it->is_regular_file(ec)) return true;
  }
  return false;
}

void SelectDataDir(const std::filesystem::path& given, const std::vector<std::filesystem::path>& candidates) {
  if (!given.empty()) {
    SetDataDir(given);
    return;
  }
  const auto found = std::find_if(candidates.begin(), candidates.end(), HoldsShowData);
  // SetDataDir() resets g_searched, so the next line has to come after it to keep the whole list
  // of candidates for the hint.
  SetDataDir(found != candidates.end() ? *found : candidates.empty() ? "." : candidates.front());
  if (!candidates.empty()) g_searched = candidates;
}

std::string MissingDataHint() {
  std::string folders;
  // For example, {".", "data"} gives "the current folder, data".
  for (const auto& dir : g_searched) {
    if (!folders.empty()) folders += ", ";
    folders += dir == "." ? "the current folder" : dir.string();
  }
  return "seitseman: the show's data files were looked for in " + folders +
         "; --data DIR names the folder that holds them";
}

std::optional<std::filesystem::path> FindDataFile(std::string_view name) {
  // Only plain names: a data file never leads outside the data folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
    return std::nullopt;
  std::error_code ec;
  const std::filesystem::path exact = g_data_dir / std::string(name);
  // An exact spelling is taken at once, without scanning the folder.
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  std::vector<std::filesystem::path> matches;
  // A scan error ends the loop quietly, and the name then counts as not found.
  for (std::filesystem::directory_iterator it(g_data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (SameIgnoringCase(file, name) && it->is_regular_file(ec)) matches.push_back(it->path());
  }
  if (matches.empty()) return std::nullopt;
  // Several spellings of one name: take the first in byte order, so every
  // machine picks the same file.
  return *std::min_element(matches.begin(), matches.end());
}

DataFile OpenDataFile(std::string_view name) {
  const auto path = FindDataFile(name);
  // A name that is not found gives a null DataFile. A failed fopen() does too, because its null
  // pointer is wrapped as it is.
  if (!path) return nullptr;
  return DataFile(std::fopen(path->c_str(), "rb"));
}
