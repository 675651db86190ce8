// The real message boxes behind the core's user interface, answered by the
// test as a user would, also when the core asks from another thread.
#include "gui/frame/qt_user_interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <future>

#include "core/base/error_report.h"
#include "gui/frame/page_frame.h"
#include "gui/support/ui_fixture.h"

namespace tovalin::test {
namespace {

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool onGuiThread = false;
  int width = 0;
  bool textWhole = false;  // the text label has room for all its text
};

QMessageBox* OpenBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// Watches for the next box (without blocking the event loop, since the box
// runs its own), notes what it shows and presses `press`.
void AnswerNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, &seen, press] {
    QMessageBox* box = OpenBox();
    if (!box) return;
    poll->stop();
    poll->deleteLater();
    seen = {box->windowTitle(),
            box->text(),
            box->icon(),
            box->standardButtons(),
            box->thread() == QApplication::instance()->thread(),
            box->width(),
            false};
    if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      seen.textWhole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                         : label->width() >= label->sizeHint().width();
    box->button(press)->click();
  });
  poll->start();
}

class QtUserInterfaceTest : public UiTest {
 protected:
  QtUserInterface real_;
};

TEST_F(QtUserInterfaceTest, ErrorReportIsOneBoxWithItsLines) {
  SetUserInterface(&real_);
  SeenBox seen;
  AnswerNextBox(seen, QMessageBox::Ok);
  ReportError({"An error occured while trying to create the directory:", "/x/0001/", "", "btnNext_Click.frmCreate"});
  EXPECT_EQ(seen.title, "Tovalin");
  EXPECT_EQ(seen.text,
            "An error occured while trying to create the directory:\n/x/0001/\n\n"
            "btnNext_Click.frmCreate\n");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

TEST_F(QtUserInterfaceTest, ExitQuestionIsAYesNoBoxWithTheStopIcon) {
  for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    SeenBox seen;
    AnswerNextBox(seen, answer);
    const bool yes = real_.AskYesNo("Exit", "Are you sure you want to exit?");
    EXPECT_EQ(yes, answer == QMessageBox::Yes);
    EXPECT_EQ(seen.title, "Exit");
    EXPECT_EQ(seen.text, "Are you sure you want to exit?");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  }
}

// A box with a short text is still wide enough for the title bar to show the
// whole title beside its buttons.
TEST_F(QtUserInterfaceTest, ABoxIsWideEnoughForItsTitleAndShowsAllItsText) {
  const std::string longText =
      "A keyword cannot be made of blanks alone.  Please type a word or phrase, and then press Enter or click the "
      "button that adds it to the list on the right, where every keyword of your site is kept.";
  struct Case {
    const char* name;
    std::string title, text;
    bool question;
  };
  const Case cases[] = {
      {"a long title, a short question", "Remove Keyword: a title longer than its text", "x", true},
      {"a long title, a short message", "Remove Keyword: a title longer than its text", "x", false},
      {"a short title, a long message", "Tovalin", longText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenBox seen;
    AnswerNextBox(seen, c.question ? QMessageBox::No : QMessageBox::Ok);
    if (c.question)
      real_.AskYesNo(c.title, c.text);
    else
      real_.ShowMessage(c.title, c.text);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(seen.width, QFontMetrics(bold).horizontalAdvance(QString::fromStdString(c.title)) + 100);
    EXPECT_TRUE(seen.textWhole);
  }
}

TEST_F(QtUserInterfaceTest, BoxesShowTheIconAskedFor) {
  SeenBox message;
  AnswerNextBox(message, QMessageBox::Ok);
  real_.ShowMessage("Tovalin", "No keywords.", MessageIcon::Stop);
  EXPECT_EQ(message.icon, QMessageBox::Critical);
  EXPECT_EQ(message.buttons, QMessageBox::Ok);

  SeenBox question;
  AnswerNextBox(question, QMessageBox::No);
  EXPECT_FALSE(real_.AskYesNo("Remove Keyword", "Remove it?", MessageIcon::None));
  EXPECT_EQ(question.icon, QMessageBox::NoIcon);
  EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST_F(QtUserInterfaceTest, QuestionsFromAWorkerThreadAreAskedOnTheWindowThread) {
  SeenBox seen;
  AnswerNextBox(seen, QMessageBox::Yes);
  std::future<bool> answer =
      std::async(std::launch::async, [this] { return real_.AskYesNo("Exit", "Are you sure you want to exit?"); });
  QElapsedTimer clock;
  clock.start();
  while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < 10000)
    QTest::qWait(10);
  ASSERT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  EXPECT_TRUE(answer.get());
  EXPECT_TRUE(seen.onGuiThread);
  EXPECT_EQ(seen.title, "Exit");

  SeenBox message;
  AnswerNextBox(message, QMessageBox::Ok);
  std::future<void> shown = std::async(std::launch::async, [this] { real_.ShowMessage("Tovalin", "from the run"); });
  clock.restart();
  while (shown.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < 10000)
    QTest::qWait(10);
  ASSERT_EQ(shown.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  EXPECT_EQ(message.text, "from the run");
  EXPECT_TRUE(message.onGuiThread);
}

// A box waits over the active window, which may be deleted while the box
// waits (the run page leaves as its run ends). A message or a question goes
// with its window and the call returns (a question as No); a notice stands
// over no window and stays until it is read.
TEST_F(QtUserInterfaceTest, ABoxWhoseWindowGoesWhileItWaits) {
  enum class Kind { Message, Question, Notice };
  for (const Kind kind : {Kind::Message, Kind::Question, Kind::Notice}) {
    SCOPED_TRACE(static_cast<int>(kind));
    QPointer<QWidget> window = new QWidget;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    bool stayed = false;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      QMessageBox* box = OpenBox();
      if (!box) return;
      if (window) {
        delete window;
        return;
      }
      // The window is gone and a box is still open: only a notice may be.
      poll->stop();
      poll->deleteLater();
      stayed = true;
      box->button(QMessageBox::Ok)->click();
    });
    poll->start();
    // Should the box neither go nor be answered, the test ends all the same.
    QTimer::singleShot(5000, [] {
      if (QMessageBox* box = OpenBox()) box->close();
    });
    switch (kind) {
      case Kind::Message: real_.ShowMessage("Tovalin", "over the window"); break;
      case Kind::Question: EXPECT_FALSE(real_.AskYesNo("Stop", "Stop this run?")); break;
      case Kind::Notice: real_.ShowNotice("Tovalin", "The last run did not finish."); break;
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(stayed, kind == Kind::Notice);
    if (!stayed) {
      poll->stop();
      poll->deleteLater();
    }
    QTest::qWait(20);
  }
}

class PanelPage : public WizardPage {
 public:
  PanelPage() : WizardPage("frmPanelPage", MenuKind::Wizard) { SetupPage("", true, true); }
};

// A refusal shown in the help panel is old news once a message box comes:
// the box over its window shuts the panel first. A help topic the user
// opened stays, and so does everything under a box that stands over no
// window.
TEST_F(QtUserInterfaceTest, ABoxShutsAnOlderMessageInItsWindowsPanel) {
  StartUp();
  enum class Box { Message, Question, Notice };
  enum class Panel { Message, Topic, MessageThenTopic };
  struct Case {
    const char* what;
    Panel panel;
    Box box;
    bool openUnderTheBox;
  };
  const Case cases[] = {
      {"a message, then a box", Panel::Message, Box::Message, false},
      {"a message, then a question", Panel::Message, Box::Question, false},
      {"a message, then a notice", Panel::Message, Box::Notice, true},
      {"a help topic, then a box", Panel::Topic, Box::Message, true},
      {"a message the user replaced by a topic", Panel::MessageThenTopic, Box::Message, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPointer<PanelPage> page = new PanelPage;
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    if (c.panel != Panel::Topic) page->ShowHelpOpen("Invalid Character", "The + sign is not allowed.");
    if (c.panel != Panel::Message) page->ShowHelp("Add a Keyword", "Type a keyword and press Enter.");
    ASSERT_TRUE(page->HelpOpen());

    bool openAtBox = false;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      QMessageBox* box = OpenBox();
      if (!box) return;
      poll->stop();
      poll->deleteLater();
      openAtBox = page->HelpOpen();
      box->button(c.box == Box::Question ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    poll->start();
    switch (c.box) {
      case Box::Message: real_.ShowMessage("Tovalin", "The keyword list could not be saved."); break;
      case Box::Question: real_.AskYesNo("Clear All", "Clear all keywords?"); break;
      case Box::Notice: real_.ShowNotice("Tovalin", "The last run did not finish."); break;
    }
    EXPECT_EQ(openAtBox, c.openUnderTheBox);
    EXPECT_EQ(page->HelpOpen(), c.openUnderTheBox);
    page->Unload();
    Settle();
  }
}

TEST_F(QtUserInterfaceTest, EndProgramEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::fputs("before the end\n", stderr);
        real_.EndProgram();
        std::fputs("after the end\n", stderr);
      },
      ::testing::ExitedWithCode(0), "before the end\n$");
}

}  // namespace
}  // namespace tovalin::test
