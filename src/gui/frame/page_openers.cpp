/*
 * Keeps a map from window name to opener, filled by SetPageOpener and read by OpenPage, which
 * builds and shows the page.
 */
#include "gui/frame/page_openers.h"

#include <QDebug>
#include <QLoggingCategory>
#include <map>

namespace tovalin {

namespace {

Q_LOGGING_CATEGORY(lcPages, "tovalin.pages")

std::map<std::string, PageOpener>& Openers() {
  static std::map<std::string, PageOpener> openers;
  return openers;
}

}  // namespace

void SetPageOpener(const std::string& formName, PageOpener opener) {
  // An empty opener erases the name; a repeat registration replaces the old one.
  if (opener)
    Openers()[formName] = std::move(opener);
  else
    Openers().erase(formName);
}

QWidget* OpenPage(const std::string& formName) {
  auto it = Openers().find(formName);
  if (it == Openers().end()) {
    qCWarning(lcPages) << "no page registered as" << QString::fromStdString(formName);
    return nullptr;
  }
  return it->second();
}

}  // namespace tovalin
