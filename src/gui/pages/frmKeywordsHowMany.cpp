#include "gui/pages/frmKeywordsHowMany.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/project/settings.h"
#include "core/base/strings.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmKeywords.h"
#include "gui/frame/page_controls.h"

namespace tovalin {

namespace {

const char* const kTopicHeading = "Keywords Per Filename";
const char* const kTopicText =
    "As your site is expanded, Tovalin will greatly increase your keyword density and the page rank of every page "
    "on your site  by making sure that all newly-created files will include a certain number of your keywords.  "
    "Enter the number of keywords-per-filename you'd like to use in the box to the left.\r\n"
    "\r\n"
    "Example using 3 keywords per filename:\r\n"
    "\r\n"
    "Your original filename is:\r\n"
    "contact.htm\r\n"
    "\r\n"
    "Your new filename might be:\r\n"
    "451534-rates-refinance-mortgage.htm";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string NumberFile() { return StorePath() + "NumberOfKeywords.sav"; }

}  // namespace

double LeadingNumber(std::string_view text) {
  std::string chars;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') chars += c;

  std::size_t i = 0;
  bool negative = false;
  if (i < chars.size() && (chars[i] == '+' || chars[i] == '-')) negative = chars[i++] == '-';
  std::string number;
  bool point = false;
  bool digits = false;
  for (; i < chars.size(); ++i) {
    if (IsDigit(chars[i])) {
      number += chars[i];
      digits = true;
    } else if (chars[i] == '.' && !point) {
      number += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  // The power of ten of the first significant digit, for a number too large
  // or too small for a double.
  const std::size_t dot = number.find('.');
  const std::string whole = number.substr(0, dot);
  const std::size_t firstWhole = whole.find_first_not_of('0');
  long magnitude = 0;
  if (firstWhole != std::string::npos) {
    magnitude = static_cast<long>(whole.size() - firstWhole) - 1;
  } else if (dot != std::string::npos) {
    const std::size_t firstFraction = number.find_first_not_of('0', dot + 1);
    magnitude = firstFraction == std::string::npos ? 0 : -static_cast<long>(firstFraction - dot);
  }
  if (i < chars.size() && (chars[i] == 'e' || chars[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    bool negativeExponent = false;
    if (j < chars.size() && (chars[j] == '+' || chars[j] == '-')) {
      negativeExponent = chars[j] == '-';
      exponent += chars[j++];
    }
    // An "e" without digits after it ends the number before it.
    if (j < chars.size() && IsDigit(chars[j])) {
      long power = 0;
      while (j < chars.size() && IsDigit(chars[j])) {
        power = std::min(power * 10 + (chars[j] - '0'), 1000000L);
        exponent += chars[j++];
      }
      number += exponent;
      magnitude += negativeExponent ? -power : power;
    }
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range)
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  else if (ec != std::errc())
    value = 0;
  return negative ? -value : value;
}

long KeywordsPerFilenameOf(double number) {
  if (std::isnan(number)) return 0;
  // Well inside what a double can tell apart near the ends of a long.
  constexpr double kBound = 9.0e18;
  if (number >= kBound) return std::numeric_limits<long>::max();
  if (number <= -kBound) return std::numeric_limits<long>::min();
  return static_cast<long>(std::ceil(number));
}

frmKeywordsHowMany::frmKeywordsHowMany(QWidget* parent)
    : WizardPage("frmKeywordsHowMany", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  Label1 = MakeHeading(page, "Label1", kTopicHeading, QRect(8, 0, 300, 17));

  Label2 = new QLabel("Number of keywords per file name:", page);
  Label2->setObjectName("Label2");
  Label2->setGeometry(40, 60, 220, 18);
  txtKeywordsPerFilename = new QLineEdit(page);
  txtKeywordsPerFilename->setObjectName("txtKeywordsPerFilename");
  txtKeywordsPerFilename->setGeometry(264, 57, 56, 24);
  hlpTitle = MakePicture(page, "hlpTitle", QRect(330, 57, 25, 25), "?");

  lblDesc = MakePlainLabel(page, "lblDesc", QRect(40, 104, 520, 230));

  connect(btnBack, &PictureBox::clicked, this, &frmKeywordsHowMany::btnBack_Click);
  connect(btnNext, &PictureBox::clicked, this, &frmKeywordsHowMany::btnNext_Click);
  connect(hlpTitle, &PictureBox::clicked, this, &frmKeywordsHowMany::hlpTitle_Click);
  Form_Load();
}

void frmKeywordsHowMany::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  hlpTitle->LoadPicture(ImgPath("btnHelp.jpg"));
  const std::string stored = ReadTextFile(NumberFile()).text();
  const std::string value = LowerAscii(stored) == "filenotexist" ? std::string(1, '3') : stored;
  txtKeywordsPerFilename->setText(QString::fromStdString(value));
  AppVars.KeywordsPerFilename = KeywordsPerFilenameOf(LeadingNumber(value));
  lblDesc->setText(FromCrLf(QString::fromLatin1(kTopicText)));
}

bool frmKeywordsHowMany::SaveValue(const char* handler) {
  const std::string typed = txtKeywordsPerFilename->text().toStdString();
  AppVars.KeywordsPerFilename = KeywordsPerFilenameOf(LeadingNumber(typed));
  // The text carries an end mark of its own, so the file holds two.
  if (WriteTextFile(NumberFile(), typed + "[]", 1) != 0) {
    ReportError({"Tovalin could not save the number of keywords per file name.", "", NumberFile(), "",
                 std::string(handler) + ".frmKeywordsHowMany"});
    return false;
  }
  return true;
}

void frmKeywordsHowMany::btnBack_Click() {
  if (SaveValue("btnBack_Click")) MoveTo<frmKeywords>();
}

void frmKeywordsHowMany::btnNext_Click() {
  if (SaveValue("btnNext_Click")) MoveTo<frmCorvane>();
}

void frmKeywordsHowMany::hlpTitle_Click() { ShowHelp(kTopicHeading, kTopicText); }

}  // namespace tovalin
