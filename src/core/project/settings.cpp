/*
 * Keeps settings as lines of the form "|||name|||value" ending in CR LF, in <App>/variables.sav or
 * in the current project's store, and single values as whole files ending in the mark "[]".
 * Reading finds the first key, ignoring ASCII case, and takes the text up to the next CR. Saving
 * always rewrites the whole file, either with that first entry replaced or with a new entry
 * appended. SaveVariableOrReport wraps saving and turns a failure into the error report, using the
 * errno the save left behind.
 */
#include "core/project/settings.h"

#include <cerrno>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/disk/file_services.h"

namespace tovalin {

std::string VariablesPath(int scope) {
  return scope < 1 ? AppVars.AppPath + "variables.sav" : StorePath() + "variables.sav";
}

std::string GetVariable(std::string_view name, int scope) { return GetVariableIn(VariablesPath(scope), name); }

std::string GetVariableIn(std::string_view path, std::string_view name) {
  if (!FileExists(path)) return {};
  auto text = LoadFile(path);
  if (!text) return {};
  // The closing bars keep a name from matching the start of a longer one: "|||Theme|||" never hits
  // "|||ThemeDark|||".
  const std::string key = "|||" + std::string(name) + "|||";
  std::size_t at = FindNoCase(*text, key);
  if (at == std::string::npos) return {};
  std::size_t start = at + key.size();
  // The value runs to the next CR, or to the end of the text when none follows, so
  // "|||Theme|||dark\r\n" gives "dark".
  std::size_t cr = text->find('\r', start);
  return text->substr(start, cr == std::string::npos ? std::string::npos : cr - start);
}

int SaveVariable(std::string_view name, std::string_view value, int scope) {
  return SaveVariableIn(VariablesPath(scope), name, value);
}

int SaveVariableIn(std::string_view path, std::string_view name, std::string_view value) {
  const std::string key = "|||" + std::string(name) + "|||";
  const std::string entry = key + std::string(value);
  std::string content;
  if (!FileExists(path)) {
    content = entry;
  } else {
    auto old = LoadFile(path);
    if (!old) return 1;
    std::size_t at = FindNoCase(*old, key);
    // The old entry's line is dropped up to and including its LF and everything after it is kept.
    // For "|||A|||1\r\n|||B|||2\r\n", saving A=9 gives lf = 9, rest "|||B|||2", and the file
    // "|||A|||9\r\n|||B|||2\r\n".
    if (at != std::string::npos) {
      std::size_t lf = old->find('\n', at);
      std::string rest = lf == std::string::npos ? std::string() : old->substr(lf + 1);
      if (EndsWith(rest, "\r\n")) rest.resize(rest.size() - 2);
      content = old->substr(0, at) + entry;
      if (!rest.empty()) content += "\r\n" + rest;
    } else {
      content = *old;
      if (EndsWith(content, "\r\n")) content.resize(content.size() - 2);
      // A last line without its line break must not swallow the new entry.
      if (!content.empty()) content += "\r\n";
      content += entry;
    }
  }
  // Every path ends the file with a single CR LF after the last entry.
  return WriteWholeFile(path, content + "\r\n") ? 0 : 1;
}

bool SaveVariableOrReport(std::string_view name, std::string_view value, int scope, std::string_view trail) {
  // errno is cleared first, so the system text in the report comes from this save and not from an
  // earlier call.
  errno = 0;
  if (SaveVariable(name, value, scope) == 0) return true;
  const int error = errno;
  ReportError({"Tovalin could not save the setting " + std::string(name) + ".", "", VariablesPath(scope),
               SystemErrorText(error), std::string(trail)});
  return false;
}

std::string ValueFile::text() const {
  switch (status) {
    case Status::Ok: return value;
    case Status::NotExist: return "FileNotExist";
    case Status::NoMark: return {};
  }
  return {};
}

ValueFile ReadTextFile(std::string_view path) {
  ValueFile result;
  // With no file the status stays NotExist. A file that exists but cannot be loaded is reported as
  // NoMark, the same as one without the end mark.
  if (!FileExists(path)) return result;
  result.status = ValueFile::Status::NoMark;
  auto text = LoadFile(path);
  if (!text) return result;
  std::size_t mark = text->find("[]");
  if (mark == std::string::npos) return result;
  result.status = ValueFile::Status::Ok;
  // Only the text before the first "[]" counts, so "abc[]\r\n" gives "abc" and anything after the
  // mark is ignored.
  result.value = text->substr(0, mark);
  return result;
}

int WriteTextFile(std::string_view path, std::string_view text, int force) {
  // A force below 1 refuses to overwrite but still writes a file that does not exist yet.
  if (force < 1 && FileExists(path)) return 1;
  return WriteWholeFile(path, std::string(text) + "[]\r\n") ? 0 : 1;
}

}  // namespace tovalin
