/*
 * Lets the user pick a file through two lists and two text fields, moving the process's own
 * current directory along. A loop passes control from the file list to the directory list, then to
 * the mask and directory fields, until a file is chosen or Esc cancels. A new directory or mask
 * goes through ReadDirectory, which enters Dir, lists it and refills both lists. Entries are named
 * relative to the current directory, so Dir has to be entered before they are listed or a file's
 * size and time are read.
 */
#include "app/dialogs/open_dialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "support/files.h"
#include "support/strings.h"
#include "term/keys.h"
#include "ui/menu_box.h"
#include "ui/menu_input.h"
#include "ui/menu_list.h"
#include "ui/quick_sort.h"

namespace qide {
namespace {

constexpr uint8_t kLabelAttr = 0x71;
constexpr uint8_t kFieldAttr = 0x1F;
constexpr uint8_t kBarAttr = 0x07;
constexpr uint8_t kInfoAttr = 0x78;
constexpr int kFieldWidth = 40;
constexpr int kFieldMaxLength = 255;
// From column 8 this reaches column 38, just inside the file list's edges at 7 and 39.
constexpr int kInfoWidth = 31;
constexpr size_t kCountWidth = 7;

// The dialog's layout: box, the two lists, the fields and their labels.
constexpr int kBoxLeft = 6, kBoxTop = 5, kBoxRight = 74, kBoxBottom = 22;
constexpr int kFilesLeft = 7, kFilesRight = 39;
constexpr int kDirsLeft = 40, kDirsRight = 72;
constexpr int kListTop = 9, kListBottom = 19;
constexpr int kFieldX = 8;
constexpr int kDirFieldY = 7;
constexpr int kMaskFieldY = 21;
constexpr int kFileCountX = 14, kDirCountX = 53;

const std::string kStageKeys = {static_cast<char>(kKeyTab), static_cast<char>(kKeyEnter),
                                static_cast<char>(kKeyEscape)};

// Keeps the process's current directory for the dialog's lifetime: the
// dialog moves through directories to list them, and puts it back.
class CurrentDirectoryKeeper {
 public:
  // A descriptor still finds the directory after a rename, and O_PATH asks for no read permission
  // on it.
  CurrentDirectoryKeeper() : fd_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
  ~CurrentDirectoryKeeper() {
    if (fd_ < 0) {
      return;
    }
    const int result = fchdir(fd_);
    static_cast<void>(result);
    close(fd_);
  }
  CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
  CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

 private:
  int fd_;
};

// The dialog while it is open. Mask and Dir refer to the caller's strings, so what the user
// changed there stays changed even after Esc.
class TOpenDialog {
 public:
  TOpenDialog(TOutput& screen, TInput& keyboard, std::string& mask, std::string& dir)
      : Screen(screen),
        Keyboard(keyboard),
        Mask(mask),
        Dir(dir),
        Box(screen),
        Files(screen, keyboard),
        Dirs(screen, keyboard) {}

  bool Run(std::string& name);

 private:
  // What the loop in Run does next: each stage function returns the one to follow, and the last
  // two end the loop.
  enum class Stage : uint8_t { kFiles, kDirs, kFields, kChosen, kCancelled };

  Stage RunFiles();
  Stage RunDirs();
  Stage RunFields();
  void BackToFiles();
  void DrawFrame();  // the box with its labels and an empty mask field
  void ReadDirectory();
  void DrawCounts();
  void DrawDialogFields();
  void ShowFileInfo(const std::string& text);
  void Label(int x, int y, std::string_view text) { Screen.DrawText(x, y, kLabelAttr, text); }

  TOutput& Screen;
  TInput& Keyboard;
  std::string& Mask;
  std::string& Dir;
  TMenuBox Box;
  TMenuList Files;
  TMenuList Dirs;
  bool listed_ = false;  // the directory of the last listing could be entered
};

bool TOpenDialog::Run(std::string& name) {
  Box.Title = " Open a file ";
  Files.NoFrame = true;
  Files.ExitKeys = kStageKeys;
  Files.ExitExtKeys = std::string(1, static_cast<char>(kScanRight));
  Files.BarColor = kBarAttr;
  Files.ItemColor = kFieldAttr;
  Files.SetStatusProc([this](uint16_t, const std::string& text) { ShowFileInfo(text); });
  Dirs.NoFrame = true;
  Dirs.DrawOnly = true;
  // The same colour for bar and items hides the bar, so that only the list in use shows one, in
  // kBarAttr.
  Dirs.BarColor = kFieldAttr;
  Dirs.ItemColor = kFieldAttr;

  DrawFrame();
  ReadDirectory();
  Dirs.Open(kDirsLeft, kListTop, kDirsRight, kListBottom);
  Dirs.DrawAll();
  // At another screen size the dialog is drawn again as it stands; the list
  // or field in use is drawn over it by its own layer.
  const TScreenLayer layer(Screen.Layers, [this] {
    DrawFrame();
    DrawDialogFields();
    if (listed_) {
      DrawCounts();
    }
    Files.Redraw();
    Dirs.Redraw();
    ShowFileInfo(Files.Count > 0 ? Files.Item(Files.Current).Text : std::string());
  });

  Stage stage = Stage::kFiles;
  while (stage != Stage::kChosen && stage != Stage::kCancelled) {
    switch (stage) {
      case Stage::kFiles:
        stage = RunFiles();
        break;
      case Stage::kDirs:
        stage = RunDirs();
        break;
      case Stage::kFields:
        stage = RunFields();
        break;
      default:
        break;
    }
  }
  if (stage == Stage::kChosen) {
    name = Files.Item(Files.Current).Text;
  }
  Box.Close();
  return stage == Stage::kChosen;
}

// Enter on an empty list is no choice: the loop opens the list again.
TOpenDialog::Stage TOpenDialog::RunFiles() {
  for (;;) {
    Files.Open(kFilesLeft, kListTop, kFilesRight, kListBottom);
    switch (Files.ExitKey) {
      case kKeyEnter:
        if (Files.Count > 0) {
          return Stage::kChosen;
        }
        break;
      case kKeyEscape:
        return Stage::kCancelled;
      case kKeyTab:
      case kScanRight:
        return Stage::kDirs;
      default:
        break;
    }
  }
}

// Moves the bar from the files to the directories and stays until Tab, Left or Esc. Enter changes
// the directory and opens the refilled list again.
TOpenDialog::Stage TOpenDialog::RunDirs() {
  Files.BarColor = kFieldAttr;
  Files.DrawAll();
  Dirs.DrawOnly = false;
  Dirs.ExitKeys = kStageKeys;
  Dirs.ExitExtKeys = std::string(1, static_cast<char>(kScanLeft));
  Dirs.BarColor = kBarAttr;
  for (;;) {
    Dirs.Open(kDirsLeft, kListTop, kDirsRight, kListBottom);
    switch (Dirs.ExitKey) {
      case kKeyEnter:
        if (Dirs.Count > 0) {
          const std::string chosen = Dirs.Item(Dirs.Current).Text;
          // A directory that cannot be entered is kept in Dir, so the
          // listing comes out empty and shows the failure.
          Dir = chdir(chosen.c_str()) == 0 ? WithSlash(CurrentDirectory()) : WithSlash(Dir + chosen);
          ReadDirectory();
          Files.DrawAll();
        }
        break;
      case kKeyEscape:
        return Stage::kCancelled;
      case kScanLeft:
        BackToFiles();
        return Stage::kFiles;
      case kKeyTab:
        return Stage::kFields;
      default:
        break;
    }
  }
}

// Edits the mask first and, after Tab, the directory; a second Tab returns to the files. Only
// Enter takes over what was typed, and the same field then opens again. Text left by Tab or Esc is
// dropped, and DrawDialogFields puts the stored values back on the screen.
TOpenDialog::Stage TOpenDialog::RunFields() {
  Dirs.BarColor = kFieldAttr;
  Dirs.DrawAll();
  TMenuInput input(Screen, Keyboard);
  input.ExitKeys = kStageKeys;
  bool on_mask = true;
  for (;;) {
    if (on_mask) {
      const std::string text =
          input.GetString(kFieldX, kMaskFieldY, kFieldWidth, kFieldMaxLength, TMenuInput::kModeText, Mask);
      switch (input.ExitKey) {
        case kKeyTab:
          on_mask = false;
          break;
        case kKeyEnter:
          Mask = text;
          ReadDirectory();
          Files.DrawAll();
          Dirs.DrawAll();
          break;
        case kKeyEscape:
          DrawDialogFields();
          return Stage::kCancelled;
        default:
          break;
      }
      continue;
    }
    DrawDialogFields();
    const std::string text =
        input.GetString(kFieldX, kDirFieldY, kFieldWidth, kFieldMaxLength, TMenuInput::kModeText, Dir);
    switch (input.ExitKey) {
      case kKeyTab:
        DrawDialogFields();
        BackToFiles();
        return Stage::kFiles;
      case kKeyEnter:
        // A directory that cannot be entered is ignored. One that can is
        // taken as the system names it, so a relative one is not applied
        // twice when the listing enters it again.
        if (!text.empty() && chdir(text.c_str()) == 0) {
          Dir = WithSlash(CurrentDirectory());
          ReadDirectory();
          Files.DrawAll();
          Dirs.DrawAll();
        }
        break;
      case kKeyEscape:
        DrawDialogFields();
        return Stage::kCancelled;
      default:
        break;
    }
  }
}

// Hands the bar back to the files. That list is not drawn here, because RunFiles opens it next.
void TOpenDialog::BackToFiles() {
  Dirs.DrawOnly = true;
  Dirs.BarColor = kFieldAttr;
  Files.BarColor = kBarAttr;
  Dirs.DrawAll();
}

void TOpenDialog::DrawFrame() {
  Box.Reopen(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  Label(8, 6, "Directory");
  Label(8, 9, "Files");
  Label(41, 9, "Directories");
  Label(8, 20, "File Mask");
  Screen.DrawText(kFieldX, kMaskFieldY, kFieldAttr, std::string(kFieldWidth, ' '));
}

// Enters Dir and lists it with Mask. Dir comes out with one slash at its end: "/usr//" is cut to
// "/usr" for chdir and stored as "/usr/", while "/" stays as it is. Both lists are cleared first,
// so a directory that cannot be entered leaves them empty, and the function returns before the
// fields and counts are drawn.
void TOpenDialog::ReadDirectory() {
  Files.Clear();
  Dirs.Clear();
  std::string path = Dir;
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  const bool entered = !path.empty() && chdir(path.c_str()) == 0;
  Dir = path == "/" ? path : path + "/";
  listed_ = entered;
  if (!entered) {
    return;
  }
  Files.Current = Files.TopIndex = 1;
  Dirs.Current = Dirs.TopIndex = 1;
  DrawDialogFields();
  TDirectoryListing listing;
  // The result is not looked at: a directory that can be entered but not read gives two empty
  // lists and counts of 0.
  ListDirectory(Mask, listing, TMenuList::kMaxListItems);
  for (const std::string& d : listing.Dirs) {
    Dirs.AddItem(d, 0);
  }
  for (const std::string& f : listing.Files) {
    Files.AddItem(f, 0);
  }
  DrawCounts();
}

void TOpenDialog::DrawCounts() {
  // Padded, never cut: ten thousand entries take one column more.
  auto count = [](int32_t n) {
    // A four-digit count with its separator and brackets fills the seven columns; the blanks after
    // a shorter one wipe what a longer count left there.
    std::string text = "(" + GroupThousands(n) + ")";
    if (text.size() < kCountWidth) {
      text.resize(kCountWidth, ' ');
    }
    return text;
  };
  Label(kFileCountX, kListTop, count(Files.Count));
  Label(kDirCountX, kListTop, count(Dirs.Count));
}

void TOpenDialog::DrawDialogFields() {
  // A deep directory keeps its end, the part that says where one is.
  Screen.DrawText(kFieldX, kDirFieldY, kFieldAttr,
                  PadRight(KeepEndWithMark(Dir, kFieldWidth), kFieldWidth, ' '));
  Screen.DrawText(kFieldX, kMaskFieldY, kFieldAttr, PadRight(Mask, kFieldWidth, ' '));
}

// Reads the file by its bare name, which works only while the current directory is the one listed.
// An empty text, as from an empty list, blanks the line.
void TOpenDialog::ShowFileInfo(const std::string& text) {
  const std::string info = text.empty() ? std::string(kInfoWidth, ' ') : FileInfoText(text);
  Screen.DrawText(kFieldX, kListBottom, kInfoAttr, info);
}

// Sorts names through the sorter, whose keys are shorter than a file name
// can be: it carries each name's index, and the full name is taken back.
std::vector<std::string> SortedNames(const std::vector<std::string>& names) {
  TQuickSort sorter;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!sorter.Add(names[i], static_cast<int32_t>(i))) {
      break;
    }
  }
  sorter.Sort(1, sorter.Count, TQuickSort::kByName);
  std::vector<std::string> sorted;
  sorted.reserve(sorter.Count);
  // Items count from 1, while Data holds the index from 0 that was given to Add.
  for (uint16_t i = 1; i <= sorter.Count; ++i) {
    sorted.push_back(names[static_cast<size_t>(sorter.Item(i).Data)]);
  }
  return sorted;
}

}  // namespace

// Walks name and mask side by side, remembering the last star met. On a mismatch it goes back to
// that star and lets it cover one byte more, so no recursion is needed. With "a.tar.gz" and "*.gz"
// the first dot matches but "t" fails against "g"; the star then grows up to the dot at index 5,
// and ".gz" matches to the end.
bool MatchesMask(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // The name is used up, and stars left in the mask can stand for an empty run: "abc" fits "abc*".
  while (m < mask.size() && mask[m] == '*') {
    ++m;
  }
  return m == mask.size();
}

// Works on the current directory, so the caller has to enter it first. Directories are listed
// whatever the mask says. Entries beyond the limit are dropped in the order the system gives them,
// before sorting, so those kept need not be the first by name.
bool ListDirectory(std::string_view mask, TDirectoryListing& listing, size_t limit) {
  listing.Dirs.clear();
  listing.Files.clear();
  DIR* dir = opendir(".");
  if (!dir) {
    return false;
  }
  // Both lists go through the sorter in SortedNames, so neither may outgrow it.
  limit = std::min<size_t>(limit, TQuickSort::kMaxSortItems);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == ".") {
      continue;
    }
    struct stat st {};
    // stat follows links, so a link to a directory counts as one; a broken link fails here and is
    // treated as a file.
    const bool is_dir = stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (is_dir) {
      if (listing.Dirs.size() < limit) {
        listing.Dirs.push_back(name);
      }
    } else if (MatchesMask(name, mask)) {
      if (listing.Files.size() < limit) {
        listing.Files.push_back(name);
      }
    }
  }
  closedir(dir);
  listing.Dirs = SortedNames(listing.Dirs);
  listing.Files = SortedNames(listing.Files);
  return true;
}

std::string FileInfoText(const std::string& file_name) {
  // Non-blocking, so that a named pipe in the list does not hang the dialog.
  const int fd = open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  std::string info = "0";
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0) {
      std::tm local{};
      const time_t mtime = st.st_mtime;
      char when[40] = "";
      if (localtime_r(&mtime, &local)) {
        std::snprintf(when, sizeof when, "%02d/%02d/%d %02d:%02d", local.tm_mon + 1, local.tm_mday,
                      local.tm_year + 1900, local.tm_hour, local.tm_min);
      }
      info = GroupThousands(st.st_size) + " " + when;
    }
    close(fd);
  }
  // A size of 1,234,567 takes 9 columns, the blank 1 and the time 16, which is 26 in all, so 5
  // blanks go in front.
  return PadLeft(info, kInfoWidth, ' ');
}

bool OpenFileDialog(TOutput& Screen, TInput& Keyboard, std::string& mask, std::string& dir,
                    std::string& name) {
  // Declared before the dialog, so it is destroyed after it, once the dialog no longer needs the
  // directory it moved to.
  CurrentDirectoryKeeper keep_directory;
  TOpenDialog dialog(Screen, Keyboard, mask, dir);
  return dialog.Run(name);
}

}  // namespace qide
