/*
 * Builds the names of the copies that a save in place keeps, finds the newest set left behind, and
 * removes them. InterruptedSaveCopyName and ParseCopyName are two sides of one format, so a change
 * to one has to be matched in the other. Finding and removing both run through ForEachCopy, which
 * filters the directory's entries and holds a lock on a copy while the visitor looks at it. The
 * finder takes a shared lock and changes nothing; the remover takes an exclusive one.
 */
#include "app/editor/interrupted_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "support/files.h"
#include "support/strings.h"

namespace qide {
namespace {

constexpr size_t kMaxNameInCopy = 200;  // leaves room for the rest within a name component
constexpr std::string_view kMarker = ".qide-";
constexpr std::string_view kOldWord = "old-";
// Must stay as long as kOldWord: the parser strips kOldWord.size() bytes for either word, and the
// finder writes this one over the other in place.
constexpr std::string_view kNewWord = "new-";
constexpr size_t kTagLength = 6;

const char* DirectoryArgument(const std::string& dir) {
  return dir.empty() ? "." : dir.c_str();
}

bool IsTagChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One directory entry read as a copy's name.
struct TCopyName {
  std::string File;  // the NAME part
  SavedText Which = SavedText::kOld;
  uint64_t Inode = 0;
  size_t WordAt = 0;  // where "old-" or "new-" stands in the entry
};

bool ParseCopyName(std::string_view entry, TCopyName& parsed) {
  // The last marker counts, because the file's own name may contain one:
  // ".a.qide-b.qide-old-7-Ab12Cd" gives File "a.qide-b", inode 7 and tag "Ab12Cd".
  const size_t marker = entry.rfind(kMarker);
  if (entry.empty() || entry.front() != '.' || marker == std::string_view::npos || marker < 1) {
    return false;
  }
  const size_t word_at = marker + kMarker.size();
  std::string_view rest = entry.substr(word_at);
  if (rest.substr(0, kOldWord.size()) == kOldWord) {
    parsed.Which = SavedText::kOld;
  } else if (rest.substr(0, kNewWord.size()) == kNewWord) {
    parsed.Which = SavedText::kNew;
  } else {
    return false;
  }
  rest.remove_prefix(kOldWord.size());
  const size_t dash = rest.find('-');
  // The length has to fit exactly: "1234-Ab12Cd" has its dash at 4 and 4 + 1 + 6 = 11 characters.
  // An inode without digits or anything after the tag is refused.
  if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 1 + kTagLength) {
    return false;
  }
  const std::string_view digits = rest.substr(0, dash);
  const std::string_view tag = rest.substr(dash + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      !std::all_of(tag.begin(), tag.end(), IsTagChar) || digits.size() > 20) {
    return false;
  }
  // The largest 64-bit number has 20 digits; a 20-digit one above it does not wrap, since strtoull
  // returns the maximum.
  parsed.Inode = std::strtoull(std::string(digits).c_str(), nullptr, 10);
  parsed.File = std::string(entry.substr(1, marker - 1));
  parsed.WordAt = word_at;
  return true;
}

// Calls `visit` for every copy in `dir` that belongs to the file `name`
// (its first bytes, as the copies keep it) or to the inode, while holding
// the copy open with the lock `lock` taken: one a running save holds is
// passed over.
void ForEachCopy(
    const std::string& dir, const std::string& name, uint64_t inode, int lock,
    const std::function<void(int dir_fd, const char* entry, const TCopyName&, const struct stat&)>& visit) {
  const std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(DirectoryArgument(dir)), closedir);
  if (!handle) {
    return;
  }
  // Cut just as InterruptedSaveCopyName cuts it; otherwise a name over 200 bytes would never match
  // its own copies.
  const std::string kept_name = name.substr(0, kMaxNameInCopy);
  // Belongs to the directory handle and is closed with it, so it must not be closed separately.
  const int dir_fd = dirfd(handle.get());
  while (const dirent* entry = readdir(handle.get())) {
    TCopyName parsed;
    if (!ParseCopyName(entry->d_name, parsed) || (parsed.File != kept_name && parsed.Inode != inode)) {
      continue;
    }
    // What the entry is becomes known only after opening it, so O_NONBLOCK keeps a FIFO from
    // stalling the loop and O_NOFOLLOW makes a symbolic link fail here.
    const int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    struct stat opened {};
    // The lock comes last, so only the user's own regular files are ever locked; LOCK_NB skips a
    // held copy instead of waiting for it.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(fd, lock | LOCK_NB) == 0) {
      visit(dir_fd, entry->d_name, parsed, opened);
    }
    // Closing also gives up the lock, so it lasts just as long as the visit.
    close(fd);
  }
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

// For a.pas in /home/u/, inode 42, kNew and tag "Ab12Cd" this gives
// "/home/u/.a.pas.qide-new-42-Ab12Cd". The tag is not checked here; one that is not six letters or
// digits makes a name that ParseCopyName refuses.
std::string InterruptedSaveCopyName(const std::string& path, uint64_t inode, SavedText which,
                                    std::string_view tag) {
  return SystemDirectoryOf(path) + "." + SystemNameOf(path).substr(0, kMaxNameInCopy) + std::string(kMarker) +
         std::string(which == SavedText::kOld ? kOldWord : kNewWord) +
         IntToText(static_cast<int64_t>(inode)) + "-" + std::string(tag);
}

TInterruptedSave FindInterruptedSave(const std::string& file_name) {
  TInterruptedSave found;
  // The copies lie beside the file itself, where a link leads.
  char resolved[PATH_MAX];
  struct stat file {};
  if (realpath(file_name.c_str(), resolved) == nullptr || stat(resolved, &file) != 0) {
    return found;
  }
  const std::string path = resolved;
  const std::string dir = SystemDirectoryOf(path);
  timespec newest{};
  ForEachCopy(
      dir, SystemNameOf(path), file.st_ino, LOCK_SH,
      [&](int /*dir_fd*/, const char* entry, const TCopyName& parsed, const struct stat& info) {
        // Only an old copy can start a result, so a new copy standing alone is ignored. Of two
        // with equal times the first one read stays.
        if (parsed.Which != SavedText::kOld || (!found.OldText.empty() && !Later(info.st_mtim, newest))) {
          return;
        }
        newest = info.st_mtim;
        found.OldText = dir + entry;
        std::string partner = entry;
        partner.replace(parsed.WordAt, kNewWord.size(), kNewWord);
        struct stat other {};
        // Drops the partner of an older copy seen before; without this a text from one save could
        // be paired with the old text of another.
        found.NewText.clear();
        if (lstat((dir + partner).c_str(), &other) == 0 && S_ISREG(other.st_mode) &&
            other.st_uid == geteuid()) {
          found.NewText = dir + partner;
        }
      });
  return found;
}

void RemoveInterruptedSaves(const std::string& path, uint64_t inode) {
  // LOCK_EX is refused while anyone else holds even a shared lock, so a copy that a search is just
  // visiting stays. Old and new copies both go, as the visitor does not look at which one it has.
  ForEachCopy(SystemDirectoryOf(path), SystemNameOf(path), inode, LOCK_EX,
              [](int dir_fd, const char* entry, const TCopyName& /*parsed*/, const struct stat& opened) {
                struct stat named {};
                // Still the file that was opened and checked, not one put in its place since.
                if (fstatat(dir_fd, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
                  unlinkat(dir_fd, entry, 0);
                }
              });
}

}  // namespace qide
