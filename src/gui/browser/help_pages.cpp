/*
 * Holds one replaceable opener in a function-local static, so it exists before any caller uses it.
 * OpenHelpPage forwards the path to that opener, or only logs a warning while no opener is set.
 */
#include "gui/browser/help_pages.h"

#include <QDebug>
#include <QLoggingCategory>

namespace tovalin {

namespace {

Q_LOGGING_CATEGORY(lcHelpPages, "tovalin.helppages")

HelpPageOpener& Opener() {
  static HelpPageOpener opener;
  return opener;
}

}  // namespace

void SetHelpPageOpener(HelpPageOpener opener) { Opener() = std::move(opener); }

void OpenHelpPage(const std::string& path) {
  if (!Opener()) {
    qCWarning(lcHelpPages) << "no help window to open the product site's page" << QString::fromStdString(path);
    return;
  }
  Opener()(path);
}

}  // namespace tovalin
