/*
 * ConfineRun owns, through an Impl it deletes itself, a disk::Confinement built from the roots and
 * the folders whose links may be followed.
 */
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"

namespace tovalin {

struct ConfineRun::Impl {
  Impl(const std::vector<std::string>& roots, const std::vector<std::string>& follow) : confinement(roots, follow) {}
  disk::Confinement confinement;
};

ConfineRun::ConfineRun(const std::vector<std::string>& roots, const std::vector<std::string>& followLinksIn)
    : impl_(new Impl(roots, followLinksIn)) {}
ConfineRun::~ConfineRun() { delete impl_; }
// The reference points into impl_, so it is valid only while this ConfineRun lives.
const std::vector<std::string>& ConfineRun::Missing() const { return impl_->confinement.Missing(); }

}  // namespace tovalin
