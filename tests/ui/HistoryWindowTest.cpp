#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "history/HistoryKeeper.h"
#include "history/SqliteHistory.h"
#include "support/Exchange.h"
#include "ui/ChatColours.h"
#include "ui/HistoryWindow.h"
#include "ui/MainWindowFixture.h"

namespace zarivok {
namespace {

using Gw = ChatGateway;

class HistoryWindowTest : public testing::MainWindowFixture {
  protected:
    void StartHistory() {
        bot().Keeper().Start(std::make_unique<SqliteHistory>(files.Path("history.sqlite"),
                                                              SqliteHistory::Mode::kWrite));
    }

    HistoryWindow* Open() {
        window.mnuHistory->trigger();
        return window.History();
    }

    // Types the form, searches, and waits for the answer.
    bool Search(HistoryWindow* history, const QString& words, const QString& user = {},
                const QString& since = {}) {
        history->txtWords->setText(words);
        history->txtUser->setText(user);
        history->txtSince->setText(since);
        QSignalSpy answered(history, &HistoryWindow::Answered);
        history->cmdSearch->click();
        return !answered.isEmpty() || answered.wait(10000);
    }

    // Each run of the found lines after the date, time and channel, as "colour:text".
    static QStringList Runs(const HistoryWindow* history) {
        QStringList runs;
        for (const ChatPaneWidget::Run& run : history->txtFound->Runs()) {
            if (run.colour == ToQColor(kGrey) && run.text.endsWith(u' ')) continue;
            runs << run.colour.name() + u':' + run.text;
        }
        return runs;
    }
};

// Files > History finds the kept lines by words and speaker and shows them in the pane's colours,
// oldest first, without blocking the main window; a wrong date is said, not searched.
TEST_F(HistoryWindowTest, FindsKeptLinesInThePanesColours) {
    StartHistory();
    LogIn();
    testing::Exchange(gateway, {Gw::TalkLine("carol", "0010", "the quick fox"),
                                Gw::TalkLine("dave", "0012", "a QUICK reply"),
                                Gw::WhisperLine("carol", "0010", "quick whisper"),
                                Gw::TalkLine("carol", "0010", "slow")});
    window.show();
    HistoryWindow* history = Open();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_FALSE(history->isModal());

    ASSERT_TRUE(Search(history, "quick"));
    // A channel operator's line is white throughout: one run.
    EXPECT_EQ(Runs(history).join(u'|').toStdString(),
              "#ffff00:<carol> |#ffffff:the quick fox\r\n|#ffffff:<dave> a QUICK reply\r\n|"
              "#ffff00:<From: carol> |#808080:quick whisper\r\n");
    EXPECT_EQ(history->lblStatus->text(), "3 lines found.");
    EXPECT_TRUE(history->txtFound->toPlainText().startsWith(
        QDate::currentDate().toString("yyyy-MM-dd")));

    ASSERT_TRUE(Search(history, "QUICK", "CAROL"));
    EXPECT_EQ(history->txtFound->toPlainText().count("\n"), 2);
    ASSERT_TRUE(Search(history, "nothing like it"));
    EXPECT_EQ(history->txtFound->toPlainText(), "");
    EXPECT_EQ(history->lblStatus->text(), "No lines found.");

    ASSERT_TRUE(Search(history, "quick", {}, "2026-02-30"));
    EXPECT_EQ(history->lblStatus->text(), "Since: 2026-02-30 is not a date; write it as YYYY-MM-DD.");
}

TEST_F(HistoryWindowTest, SaysSoWhenTheHistoryIsOff) {
    HistoryWindow* history = Open();
    ASSERT_TRUE(Search(history, "anything"));
    EXPECT_EQ(history->lblStatus->text(),
              "The history is off: the bot was started with --no-history.");
}

}  // namespace
}  // namespace zarivok
