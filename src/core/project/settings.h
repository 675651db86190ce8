// The name/value settings file (variables.sav) and "[]"-terminated value files.
#pragma once

#include <string>
#include <string_view>

namespace tovalin {

// scope < 1: <App>/variables.sav; scope >= 1: the current project's
// <App>/NNNN_store/variables.sav.
std::string VariablesPath(int scope);

// The value of the first entry named name (ASCII case ignored); "" when the
// file or the entry is missing.
std::string GetVariable(std::string_view name, int scope);
// The same, in the settings file at path (a project's store of any number).
std::string GetVariableIn(std::string_view path, std::string_view name);

// Replaces the first entry named name, or adds one; 0 when written, 1 when the
// file could not be written (the old file is then kept).
int SaveVariable(std::string_view name, std::string_view value, int scope);
int SaveVariableIn(std::string_view path, std::string_view name, std::string_view value);
// SaveVariable, and on failure the error report naming the file; trail is the
// report's last line ("Handler.Form"). True when saved.
bool SaveVariableOrReport(std::string_view name, std::string_view value, int scope, std::string_view trail);

struct ValueFile {
  enum class Status { Ok, NotExist, NoMark };
  Status status = Status::NotExist;
  std::string value;  // the text before the first "[]" when Ok
  // The classic single result: the value, "FileNotExist", or "" for no mark.
  std::string text() const;
};

ValueFile ReadTextFile(std::string_view path);

// Writes text + "[]" + CR LF as the whole file; 0 when written, 1 when not.
// A force below 1 leaves an existing file alone (and returns 1).
int WriteTextFile(std::string_view path, std::string_view text, int force = 1);

}  // namespace tovalin
