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
// own name instead. Such a copy is offered for that file alone.
namespace qide {

// `name` as a full path: a relative one taken from `base_dir`, links and
// "." and ".." resolved as far as the path exists.
std::string FullPath(const std::string& name, const std::string& base_dir);

// The name in `start_dir` that a recovery copy of the file at `full_path`
// gets there, before ".save" (see above).
std::string StartDirCopyBase(const std::string& full_path, const std::string& start_dir);

// The recovery copies of `file_name`: those beside it, and those in
// `start_dir` made for it (none when start_dir is empty). Regular files of
// the user's own, in no order.
std::vector<TRecoveryCopy> RecoveryCopiesOf(const std::string& file_name, const std::string& start_dir);

// The newest of those that is newer than the file (every copy is, when the
// file does not exist); empty when there is none.
std::string NewestRecoveryCopyOf(const std::string& file_name, const std::string& start_dir);

}  // namespace qide
