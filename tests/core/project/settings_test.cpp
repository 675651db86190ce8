/*
 * Tests of settings and value files. SaveVariable and GetVariable keep "|||name|||value" lines
 * ended by CR LF in variables.sav, in the app folder at scope 0 or at scope 1 in the store of
 * AppVars.ProjNum, and match names without regard to case. WriteTextFile and ReadTextFile keep one
 * value followed by the "[]" end mark. Write faults are injected through the file services' hook,
 * which each test clears again.
 */
#include "core/project/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "core/base/app_vars.h"
#include "core/disk/disk_entries.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  AppFixture fx;
  // The scope-0 variables file, in the app folder itself.
  std::string global() const { return fx.app.path() + "variables.sav"; }
};

TEST_F(SettingsTest, SaveVariableWritesExactBytes) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* name;
    const char* value;
    const char* after;
  };
  // A saved name replaces its entry in place and takes the new spelling, so "b" overwrites the "B"
  // line between A and C; an unknown name is added at the end, and an empty value keeps the entry
  // with nothing after its separator.
  const Case cases[] = {
      {nullptr, "ShowWelcome", "1", "|||ShowWelcome|||1\r\n"},
      {"|||ShowWelcome|||1\r\n", "Other", "x", "|||ShowWelcome|||1\r\n|||Other|||x\r\n"},
      {"|||A|||1\r\n|||B|||2\r\n|||C|||3\r\n", "b", "two", "|||A|||1\r\n|||b|||two\r\n|||C|||3\r\n"},
      {"|||A|||1\r\n|||B|||2\r\n", "B", "", "|||A|||1\r\n|||B|||\r\n"},
      // A last line without its line break gets one before the new entry.
      {"|||A|||1", "B", "2", "|||A|||1\r\n|||B|||2\r\n"},
      {"|||A|||1", "A", "9", "|||A|||9\r\n"},
  };
  for (const auto& c : cases) {
    // The file is removed first so that a case with no before text starts with no file.
    std::remove(global().c_str());
    if (c.before) WriteFile(global(), c.before);
    EXPECT_EQ(SaveVariable(c.name, c.value, 0), 0);
    EXPECT_EQ(ReadFile(global()), c.after) << "saving " << c.name << " into " << (c.before ? c.before : "(none)");
  }
}

// A last line without its line break is still read; an unknown name or a missing file gives "",
// and scope -5 reads the same app-folder file as 0.
TEST_F(SettingsTest, GetVariableFindsNamesWithoutRegardToCase) {
  WriteFile(global(), "|||ShowWelcome|||1\r\n|||Last|||tail");
  EXPECT_EQ(GetVariable("showwelcome", 0), "1");
  EXPECT_EQ(GetVariable("SHOWWELCOME", -5), "1");
  EXPECT_EQ(GetVariable("Last", 0), "tail");
  EXPECT_EQ(GetVariable("missing", 0), "");
  std::remove(global().c_str());
  EXPECT_EQ(GetVariable("ShowWelcome", 0), "");
}

// At scope 1 the save returns 1 until the store folder exists; the value written there is not seen
// at scope 0.
TEST_F(SettingsTest, ProjectScopeUsesTheStoreAndFailsWithoutIt) {
  AppVars.ProjNum = "0001";
  EXPECT_EQ(SaveVariable("UsingCorvane", "True", 1), 1);  // no store folder yet
  MakeFolders(fx.app.path() + "0001_store");
  EXPECT_EQ(SaveVariable("UsingCorvane", "True", 1), 0);
  EXPECT_EQ(ReadFile(fx.app.path() + "0001_store/variables.sav"), "|||UsingCorvane|||True\r\n");
  EXPECT_EQ(GetVariable("usingcorvane", 1), "True");
  EXPECT_EQ(GetVariable("usingcorvane", 0), "");
}

// A missing file reads as NotExist with the text "FileNotExist". A value is read up to its first
// end mark, so "3[]" is stored as "3[][]\r\n" and reads back as "3".
TEST_F(SettingsTest, ValueFilesRoundTrip) {
  const std::string path = fx.app.path() + "v.sav";
  EXPECT_EQ(ReadTextFile(path).text(), "FileNotExist");
  EXPECT_EQ(ReadTextFile(path).status, ValueFile::Status::NotExist);

  struct Case {
    const char* written;
    const char* bytes;
    const char* readBack;
  };
  const Case cases[] = {
      {"3[]", "3[][]\r\n", "3"},
      {"/home/u/site/", "/home/u/site/[]\r\n", "/home/u/site/"},
      {"two\r\nlines", "two\r\nlines[]\r\n", "two\r\nlines"},
      {"", "[]\r\n", ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(WriteTextFile(path, c.written, 1), 0);
    EXPECT_EQ(ReadFile(path), c.bytes);
    auto v = ReadTextFile(path);
    EXPECT_EQ(v.status, ValueFile::Status::Ok);
    EXPECT_EQ(v.text(), c.readBack);
  }
  // Without an end mark the status is NoMark and the text is empty.
  WriteFile(path, "no mark here\r\n");
  EXPECT_EQ(ReadTextFile(path).status, ValueFile::Status::NoMark);
  EXPECT_EQ(ReadTextFile(path).text(), "");
}

// A folder that may not be written, through the file services' seam.
TEST_F(SettingsTest, FailedWriteKeepsTheOldFile) {
  const std::string folder = fx.app.path() + "ro/";
  MakeFolders(folder);
  WriteFile(folder + "v.sav", "old[]\r\n");
  // The hook answers 0 for paths under ro/ and npos for any other path, so only that folder is
  // affected.
  disk::SetWriteFault([&](std::string_view path) {
    return path.substr(0, folder.size()) == folder ? std::size_t{0} : std::string::npos;
  });
  const int result = WriteTextFile(folder + "v.sav", "new", 1);
  disk::SetWriteFault({});
  // The write returns 1 and the old contents stay, byte for byte.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(folder + "v.sav"), "old[]\r\n");
}

// A full disk, through the file services' seam (the tests may run as root).
TEST_F(SettingsTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
  WriteFile(global(), "|||ShowWelcome|||1\r\n");
  // Every write is given 3 by the hook, standing for a full disk; the save returns false, keeps
  // the old file and shows one message naming the file and the caller's routine. Once the hook is
  // cleared the same save succeeds.
  disk::SetWriteFault([](std::string_view) { return std::size_t{3}; });
  EXPECT_FALSE(SaveVariableOrReport("ShowWelcome", "0", 0, "chkHideWelcome_Click.frmWelcome"));
  disk::SetWriteFault({});
  EXPECT_EQ(ReadFile(global()), "|||ShowWelcome|||1\r\n");
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_NE(fx.ui.messages[0].text.find(global()), std::string::npos);
  EXPECT_NE(fx.ui.messages[0].text.find("chkHideWelcome_Click.frmWelcome"), std::string::npos);
  EXPECT_TRUE(SaveVariableOrReport("ShowWelcome", "0", 0, "x"));
  EXPECT_EQ(GetVariable("ShowWelcome", 0), "0");
}

TEST_F(SettingsTest, WriteTextFileWithoutForceKeepsAnExistingFile) {
  const std::string path = fx.app.path() + "v.sav";
  WriteFile(path, "old[]\r\n");
  // Without force (0) an existing file is kept and the call returns 1.
  EXPECT_EQ(WriteTextFile(path, "new", 0), 1);
  EXPECT_EQ(ReadFile(path), "old[]\r\n");
}

}  // namespace
}  // namespace tovalin::test
