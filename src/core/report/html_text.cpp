#include "core/report/html_text.h"

#include <array>

namespace tovalin {

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  // done is the first byte not yet copied. Runs of plain bytes are copied as blocks, and each
  // special byte first flushes text[done, i) and then its reference, so "a<b" gives "a", "&lt;",
  // "b".
  std::size_t done = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* ref = nullptr;
    switch (text[i]) {
      case '&': ref = "&amp;"; break;
      case '<': ref = "&lt;"; break;
      case '>': ref = "&gt;"; break;
      case '"': ref = "&quot;"; break;
      case '\'': ref = "&#39;"; break;
      default: continue;
    }
    out.append(text, done, i - done);
    out.append(ref);
    done = i + 1;
  }
  out.append(text, done);
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}

std::string FileUrl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  url.reserve(url.size() + path.size());
  // Each byte is encoded on its own, so a UTF-8 character of two bytes becomes two %XX escapes,
  // and a space becomes "%20".
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

void FillPlaceholders(std::string_view text, const std::vector<Placeholder>& table, const PutBytes& put) {
  // Flags every byte that begins some mark, so a byte that begins none is skipped without a scan
  // of the table.
  std::array<bool, 256> starts{};
  for (const auto& p : table)
    if (!p.mark.empty()) starts[static_cast<unsigned char>(p.mark[0])] = true;

  std::size_t done = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!starts[static_cast<unsigned char>(text[i])]) {
      ++i;
      continue;
    }
    const Placeholder* hit = nullptr;
    for (const auto& p : table) {
      // A mark that would run past the end of text compares unequal, so a partial mark at the end
      // is left as it is.
      if (!p.mark.empty() && text.compare(i, p.mark.size(), p.mark) == 0) {
        hit = &p;
        break;
      }
    }
    if (!hit) {
      ++i;
      continue;
    }
    // The literal text since the last mark is put before the value. A mark whose value is empty
    // and which has no writer simply disappears.
    if (i > done) put(text.substr(done, i - done));
    if (hit->write)
      hit->write(put);
    else if (!hit->value.empty())
      put(hit->value);
    i += hit->mark.size();
    done = i;
  }
  // Puts whatever text follows the last mark.
  if (text.size() > done) put(text.substr(done));
}

}  // namespace tovalin
