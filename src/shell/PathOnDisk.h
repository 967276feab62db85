#pragma once
// The bytes of a path on disk behind a path as a file dialog shows it. A dialog that
// decodes names as UTF-8 shows the bytes of a name that is not valid UTF-8 as replacement
// characters and hands back those, not the name's own bytes. Interface thread.

#include <functional>
#include <string>

// shownForm gives the text a name on disk comes back as from the dialog (the name itself
// for valid UTF-8). Each component of shown that does not exist as given is looked up
// among its folder's entries: when exactly one entry has that shown form, its bytes take
// the component's place. Other components, and a name not on disk (a new file to save),
// stay as given.
std::string PathOnDisk(const std::string& shown,
                       const std::function<std::string(const std::string&)>& shownForm);
