#pragma once
// Whole-file reads and whole-file replacement (atomic wherever the folder allows), for every
// file the system rewrites (profile files, delimited files). Paths are bytes.

#include <string>
#include <string_view>

// Reads the whole file into bytes. Returns 0, or the errno of the failure (ENOENT for a
// missing file, EISDIR for a folder); bytes are untouched then.
int ReadFileBytes(const std::string& path, std::string& bytes);

// Replaces the file at path with bytes. A file the user may not write (read-only, that
// is without any write bit, even for the superuser; or another user's without write
// rights for this one) is left as it is: EACCES. Otherwise the
// bytes go to a temporary file in the same folder, which takes the old file's mode, owner
// and group, is flushed to disk and renamed over the old file, so a reader sees either the
// old content or the new, never a mix. Where that cannot be done (the folder takes no new
// file, or the writer cannot give the old owner and group) the file is overwritten in
// place: owner, group and mode stay, space for a longer content is reserved before the
// first byte changes, but a reader during the write, or a crash in it, may meet a mix of
// old and new bytes. A new file gets 0666 less the umask. A path that is a symbolic link
// stays a link: its final target is replaced. Returns 0, or the errno of the step that
// failed; then no temporary file is left and, but for an I/O error in the middle of an
// in-place write, the old file is exactly as it was.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);
