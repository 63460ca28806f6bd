#pragma once
// Where the program may keep state of its own for this user (logs and the
// like), and making folders for it.
#include <string>

namespace fw {

// The platform's folder separator in paths made here: '/' on Linux, '\' on
// Windows.
extern const char kPathDelimiter;

// The user's state folder, without a trailing separator; empty when it
// cannot be told.
//   Linux:   $XDG_STATE_HOME when set and absolute, else $HOME/.local/state
//            (HOME from the environment, else the user's passwd entry).
//   Windows: the local application data folder (%LOCALAPPDATA%).
std::string UserStateFolder();

// Creates `folder` and any of its missing parents; true when it exists as a
// folder afterwards. Folders made on Linux are for the user only (0700).
bool ForceDirectories(const std::string& folder);

}  // namespace fw
