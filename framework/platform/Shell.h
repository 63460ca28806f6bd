#pragma once
// Shell open of a program by name: the platform's "open" operation for the
// one use the program has, starting a companion program and not waiting.
#include <string>

#include "framework/core/Messages.h"

namespace fw {

// Show commands; the X11 desktop has no use for them, they are kept so that
// callers read as on every platform.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };

// Starts `file` with `params` (split at blanks) in `dir` (empty: the current
// folder). A bare name is looked for in the program's own folder first,
// then in the absolute folders of PATH, never in the working directory
// alone; a name with a slash is taken as a path. Only "open" (or an empty
// verb) starts anything. Returns a value above 32 on success and 2 (file not
// found) or 5 (access denied) otherwise, as the shell does; callers may
// ignore it. The owner window and the show command have no effect here.
int ShellExecute(HWND owner, const std::string& verb, const std::string& file, const std::string& params,
                 const std::string& dir, int show);

// The folder of the running program, without the trailing slash; empty
// when the platform cannot tell.
std::string ProgramFolder();

// The full path of the file `name` in the program's own folder; `name`
// alone when the folder cannot be told.
std::string FileBesideProgram(const std::string& name);

// Where ShellExecute would find `file`; empty when it is nowhere.
std::string FindProgram(const std::string& file);

}  // namespace fw
