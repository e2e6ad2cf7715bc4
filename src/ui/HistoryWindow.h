#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zarivok {

class ChatPaneWidget;
class HistoryKeeper;

// frmHistory: a search of the history, by words, speaker and dates, with the lines found shown
// in the chat pane's colours, oldest first and the newest at the bottom. The search runs on the
// history's own thread; the window and the main window go on meanwhile, and a search started
// while one runs replaces it.
class HistoryWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryWindow(HistoryKeeper& keeper, QWidget* parent = nullptr);

    void ShowHistory();

    QLineEdit* txtWords = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtSince = nullptr;
    QLineEdit* txtUntil = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdClose = nullptr;
    ChatPaneWidget* txtFound = nullptr;
    QLabel* lblStatus = nullptr;

  signals:
    // A search's lines are shown, or its problem is.
    void Answered();

  private:
    void cmdSearch_Click();

    HistoryKeeper& keeper_;
    // Only the latest search's answer is shown.
    quint64 asked_ = 0;
};

}  // namespace zarivok
