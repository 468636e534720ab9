#include "app/editor/recovery_copies.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "support/files.h"

namespace qide {
namespace {

constexpr size_t kMaxNameLength = 255;
// Room in a name for ".save" and a number after it, and a temporary
// file's prefix and suffix around it.
constexpr size_t kMaxBaseLength = kMaxNameLength - 10 - 8;
constexpr uint64_t kHashOffset = 14695981039346656037ULL;
constexpr uint64_t kHashPrime = 1099511628211ULL;

// A hash that stays the same from build to build: copies written by one
// version are found by the next.
uint64_t StableHash(std::string_view text) {
  uint64_t hash = kHashOffset;
  for (const char c : text) {
    hash = (hash ^ static_cast<uint8_t>(c)) * kHashPrime;
  }
  return hash;
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

std::string FullPath(const std::string& name, const std::string& base_dir) {
  std::filesystem::path path(name);
  if (path.is_relative()) {
    path = std::filesystem::path(base_dir) / path;
  }
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) {
    resolved = path.lexically_normal();
  }
  return resolved.string();
}

std::string StartDirCopyBase(const std::string& full_path, const std::string& start_dir) {
  std::string escaped;
  for (const char c : full_path) {
    if (c == '%') {
      escaped += "%25";
    } else if (c == '/') {
      escaped += "%2F";
    } else {
      escaped += c;
    }
  }
  if (escaped.size() > kMaxBaseLength) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hash(16, '0');
    uint64_t value = StableHash(full_path);
    for (size_t i = hash.size(); i-- > 0; value >>= 4) {
      hash[i] = kHex[value & 0xF];
    }
    escaped = "%" + hash + "%" + SystemNameOf(full_path).substr(0, kMaxBaseLength - hash.size() - 2);
  }
  return WithSlash(start_dir) + escaped;
}

std::vector<TRecoveryCopy> RecoveryCopiesOf(const std::string& file_name, const std::string& start_dir) {
  std::vector<TRecoveryCopy> copies = FindRecoveryCopies(file_name);
  if (!start_dir.empty()) {
    const std::vector<TRecoveryCopy> there =
        FindRecoveryCopies(StartDirCopyBase(FullPath(file_name, CurrentDirectory()), start_dir));
    copies.insert(copies.end(), there.begin(), there.end());
  }
  return copies;
}

std::string NewestRecoveryCopyOf(const std::string& file_name, const std::string& start_dir) {
  struct stat file {};
  const bool exists = stat(file_name.c_str(), &file) == 0;
  const TRecoveryCopy* newest = nullptr;
  const std::vector<TRecoveryCopy> copies = RecoveryCopiesOf(file_name, start_dir);
  for (const TRecoveryCopy& copy : copies) {
    if ((!exists || Later(copy.Modified, file.st_mtim)) &&
        (newest == nullptr || Later(copy.Modified, newest->Modified))) {
      newest = &copy;
    }
  }
  return newest != nullptr ? newest->Name : std::string();
}

}  // namespace qide
