#include "core/disk/kept_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tovalin::disk {

KeptBytes& Kept() {
  static KeptBytes kept;
  return kept;
}

MadeOfBig& BigMade() {
  static MadeOfBig made;
  return made;
}

KeptBytes::Bytes ReadToKeep(const std::string& found, struct stat& st) {
  const int in = disk::Open(found, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return nullptr;
  KeptBytes::Bytes bytes;
  if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= KeptBytes::kMaxFile) {
    // One byte more than fstat gave: a file that grew meanwhile is left to
    // the plain copy.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t have = 0;
    bool ended = false;
    while (have < data.size()) {
      const ssize_t n = ::read(in, data.data() + have, data.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended = n == 0;
        break;
      }
      have += static_cast<std::size_t>(n);
    }
    if (ended && have == static_cast<std::size_t>(st.st_size)) {
      data.resize(have);
      bytes = std::make_shared<const std::string>(std::move(data));
    }
  }
  ::close(in);
  return bytes;
}

}  // namespace tovalin::disk
