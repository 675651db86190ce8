// Pages of the wizard that are built elsewhere and opened by their window
// name (the keyword page after the site-folder page). The code that builds a
// page registers how to make it.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tovalin {

// Makes the page and shows it; returns it.
using PageOpener = std::function<QWidget*()>;

void SetPageOpener(const std::string& formName, PageOpener opener);

// The shown page, or nullptr (logged) when no page of that name is
// registered.
QWidget* OpenPage(const std::string& formName);

}  // namespace tovalin
