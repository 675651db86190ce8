/*
 * Tests RecordReader and EncodeRecordText. RecordReader reads a file whose records each close with
 * a "[]" mark and an optional CR LF, and it loads the file in pieces of a chosen size. Each case
 * is read at several piece sizes and must give the same records. EncodeRecordText's output must
 * come back through the reader exactly as the text was written.
 */
#include "core/links/link_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

// Opens the file and collects every record Next gives. It then checks that one more Next still
// reports the end, so a finished reader never starts over or returns a stale record.
std::vector<std::string> ReadAll(const std::string& path, std::size_t piece) {
  RecordReader reader(piece);
  EXPECT_TRUE(reader.Open(path));
  std::vector<std::string> records;
  // Starts non-empty so the "an empty record" case proves that Next replaces the whole text rather
  // than appending to it.
  std::string text = "left over";
  while (reader.Next(text)) records.push_back(text);
  // Once at the end it stays there.
  EXPECT_FALSE(reader.Next(text));
  return records;
}

// Every case is read in pieces of several sizes, so that an end mark, its
// CR LF and an encoded "[]" each fall across the end of a piece somewhere.
TEST(RecordReader, ReadsTheSameRecordsWhateverThePieceSize) {
  TempDir dir;
  const std::string path = dir.path() + "records.sav";
  // At 200000 bytes this record spans four 65536-byte pieces and 200000 one-byte pieces, so the
  // reader must carry a partial record across many refills.
  const std::string big(200000, 'x');
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"records with their CR LF", "ab[]\r\ncd[]\r\n", {"ab", "cd"}},
      {"an empty record", "ab[]\r\n[]\r\ncd[]\r\n", {"ab", "", "cd"}},
      {"records without their CR LF", "a[]b[]c[]", {"a", "b", "c"}},
      {"a CR alone after the mark starts the next record", "a[]\rb[]", {"a", "\rb"}},
      {"line breaks inside a record", "<a\r\nhref=x>[]\r\n", {"<a\r\nhref=x>"}},
      {"encoded texts are decoded", "c%5B%5Dd[]\r\n50%25[]\r\n%255B%255D[]\r\n", {"c[]d", "50%", "%5B%5D"}},
      {"a torn last record is not a record", "ab[]\r\ntail", {"ab"}},
      {"a lone bracket before the mark", "[[]]\r\n", {"["}},
      {"nothing", "", {}},
      {"a record longer than many pieces", big + "[]\r\nz[]\r\n", {big, "z"}},
  };
  for (const auto& c : cases) {
    WriteFile(path, c.content);
    // Pieces of 1 put every byte boundary at a piece end. Sizes 2, 3, 5 and 7 shift where "[]", CR
    // LF and "%5B" get split.
    for (std::size_t piece : {1, 2, 3, 5, 7, 65536}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(ReadAll(path, piece), c.records);
    }
  }
}

TEST(RecordReader, MissingFileGivesNoRecords) {
  TempDir dir;
  RecordReader reader;
  EXPECT_FALSE(reader.Open(dir.path() + "none.sav"));
  std::string text;
  EXPECT_FALSE(reader.Next(text));
  // A reader that never opened a file has nothing either.
  RecordReader unopened;
  // Next on a reader that has no file must report the end, not fail.
  EXPECT_FALSE(unopened.Next(text));
}

TEST(RecordReader, EncodedTextsComeBackAsWritten) {
  TempDir dir;
  const std::vector<std::string> texts = {"plain", "a[]b", "[]", "[[]]", "50%",        "%5B%5D",  "%25",
                                          "%5B%5", "[",    "]",  "",     "x[]\r\n[]y", "100%[]%%"};
  std::string content;
  // The list includes texts that already look encoded, such as "%5B%5D" and "%25". They survive
  // only if the encoding also escapes '%', so that decoding cannot turn them into brackets.
  for (const auto& t : texts) content += EncodeRecordText(t) + "[]\r\n";
  WriteFile(dir.path() + "r.sav", content);
  EXPECT_EQ(ReadAll(dir.path() + "r.sav", 3), texts);
}

}  // namespace
}  // namespace tovalin::test
