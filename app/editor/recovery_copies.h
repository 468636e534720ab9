#pragma once

#include <string>
#include <vector>

#include "app/editor/file_save.h"

// Where a recovery copy lies and which file it belongs to. The copy of a
// changed window goes beside its file ("<file>.save", numbered when that
// exists), which is how it knows its file. When that directory cannot take
// it (full, read-only, gone), it goes to the start directory under a name
// that carries the file's full path: every "%" written "%25" and every "/"
// "%2F", so that /home/a/prog.qps gives "%2Fhome%2Fa%2Fprog.qps.save". A
// path too long for one name gives "%" + a hash of it + "%" + the file's
// own name instead. Such a copy is offered for that file alone. So that it
// is found wherever the IDE is started next, the start directory is noted
// in the user's recovery index: a folder under the user's state directory
// with one small file per such file, named as its copy is, that lists the
// directories its copies went to.
namespace qide {

// The user's recovery index folder: $XDG_STATE_HOME/qide/recovery/, else
// $HOME/.local/state/qide/recovery/ (an absolute variable only); empty when
// neither is set. `state_home` and `home` are those variables' values.
std::string RecoveryIndexDir(const char* state_home, const char* home);

// Notes in `index_dir` that a copy of the file at `full_path` went to
// `copy_dir`. The folders are made as needed (for the user alone); a
// failure only means the copy is found from its own directory alone.
void NoteRecoveryCopyDir(const std::string& index_dir, const std::string& full_path,
                         const std::string& copy_dir);

// `name` as a full path: a relative one taken from `base_dir`, links and
// "." and ".." resolved as far as the path exists.
std::string FullPath(const std::string& name, const std::string& base_dir);

// The name in `start_dir` that a recovery copy of the file at `full_path`
// gets there, before ".save" (see above).
std::string StartDirCopyBase(const std::string& full_path, const std::string& start_dir);

// The recovery copies of `file_name`: those beside it, and those made for
// it in `start_dir` and in the directories `index_dir` lists for it (none
// when empty). Regular files of the user's own, each once, in no order.
std::vector<TRecoveryCopy> RecoveryCopiesOf(const std::string& file_name, const std::string& start_dir,
                                            const std::string& index_dir = {});

// The newest of those that is newer than the file (every copy is, when the
// file does not exist); empty when there is none.
std::string NewestRecoveryCopyOf(const std::string& file_name, const std::string& start_dir,
                                 const std::string& index_dir = {});

}  // namespace qide
