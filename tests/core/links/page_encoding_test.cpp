#include "core/links/page_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tovalin::test {
namespace {

using Kind = PageEncoding::Kind;

// The encoding a page declares, found as a browser's prescan finds it.
TEST(PageEncodingTest, TheDeclarationABrowserFindsFirst) {
  struct Case {
    std::string page;
    PageEncoding expected;
  };
  const PageEncoding utf8;
  const PageEncoding latin{Kind::Windows1252, {}};
  const Case cases[] = {
      {"", utf8},
      {"<html><a href=caf\xE9.htm>", utf8},
      {"<meta charset=windows-1252>", latin},
      {"<!DOCTYPE html><HTML><HEAD><META CHARSET='Latin1'>", latin},
      {"<meta charset=\" iso-8859-1 \">", latin},
      {"<meta/charset=us-ascii>", latin},
      {"<meta http-equiv=Content-Type content='text/html; charset=iso-8859-2'>", {Kind::Other, "ISO-8859-2"}},
      {"<meta content=\"text/html;charset=windows-1252\" http-equiv=\"content-type\">", latin},
      {"<meta content='text/html; charset=windows-1252'>", utf8},  // no pragma
      {"<meta http-equiv=refresh content='0; charset=windows-1252'>", utf8},
      {"<meta charset=bogus><meta charset=windows-1252>", latin},                  // an unknown label is passed over
      {"<meta charset=ebcdic-us><meta charset=koi8-r>", {Kind::Other, "KOI8-R"}},  // iconv's, no browser's
      {"<meta charset=windows-1252 charset=utf-8>", latin},                        // the first of an attribute counts
      {"<meta charset=utf-16le>", utf8},
      {"<meta charset=x-user-defined>", latin},
      {"<meta charset=shift_jis>", {Kind::Other, "CP932"}},
      {"<!-- <meta charset=windows-1252> -->", utf8},
      {"<!--><meta charset=windows-1252>", latin},
      {"<div title='<meta charset=windows-1252>'>", utf8},
      {"<?xml version='1.0'?><meta charset=windows-1252>", latin},
      {"\xEF\xBB\xBF<meta charset=windows-1252>", utf8},               // a byte-order mark wins
      {std::string(1000, ' ') + "<meta charset=windows-1252>", utf8},  // beyond the first 1024 bytes
      {std::string(990, ' ') + "<meta charset=windows-1252>", latin},
  };
  for (const auto& c : cases) {
    const PageEncoding found = FindPageEncoding(c.page);
    EXPECT_EQ(found.kind, c.expected.kind) << c.page;
    EXPECT_EQ(found.name, c.expected.name) << c.page;
  }
}

// What a page's bytes read as, and back: a character the encoding lacks
// goes back as a reference, which reads as the same character.
TEST(PageEncodingTest, BytesReadAndWrittenBack) {
  const PageEncoding utf8;
  const PageEncoding latin{Kind::Windows1252, {}};
  const PageEncoding sjis{Kind::Other, "CP932"};
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  EXPECT_EQ(Utf8ToPageText(PageTextToUtf8(high, latin), latin), high);
  EXPECT_EQ(PageTextToUtf8("caf\xE9 \x80", latin), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(Utf8ToPageText("\xE4\xB8\xAD-\xC3\xA9", latin), "&#20013;-\xE9");
  EXPECT_EQ(PageTextToUtf8("caf\xC3\xA9", utf8), "caf\xC3\xA9");
  EXPECT_EQ(PageTextToUtf8("caf\xE9!", utf8), "caf\xEF\xBF\xBD!");
  EXPECT_EQ(PageTextToUtf8("\x95\x5C.htm", sjis), "\xE8\xA1\xA8.htm");
  EXPECT_EQ(Utf8ToPageText("\xE8\xA1\xA8-\xE2\x82\xAC", sjis), "\x95\x5C-&#8364;");
  EXPECT_EQ(PageTextToUtf8("a\xA0z", sjis), "a\xEF\xBF\xBDz");  // a byte that starts no character
}

}  // namespace
}  // namespace tovalin::test
