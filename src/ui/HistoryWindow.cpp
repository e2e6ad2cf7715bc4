/*
 * Builds the history search window and runs its searches. The four fields are read into a query
 * and handed to HistoryKeeper::Search, and the answer's lines are drawn into the found pane as
 * coloured runs. Each search takes a number from asked_, and an answer whose number is no longer
 * the latest is dropped. A form problem, a search problem or the found lines, once shown, each end
 * with Answered.
 */
#include "ui/HistoryWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Texts.h"
#include "history/HistoryKeeper.h"
#include "history/HistorySearch.h"
#include "ui/ChatPaneWidget.h"

namespace zarivok {
namespace {

// Makes a line edit with an object name and a placeholder, parented to the window.
QLineEdit* Field(QWidget* parent, const char* name, const QString& hint) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    return field;
}

}  // namespace

HistoryWindow::HistoryWindow(HistoryKeeper& keeper, QWidget* parent)
    : QWidget(parent, Qt::Window), keeper_(keeper) {
    setWindowTitle(QStringLiteral("History"));
    resize(720, 420);
    txtWords = Field(this, "txtWords", QStringLiteral("words, each anywhere in the line"));
    txtUser = Field(this, "txtUser", QStringLiteral("anyone"));
    txtSince = Field(this, "txtSince", QStringLiteral("YYYY-MM-DD"));
    txtUntil = Field(this, "txtUntil", QStringLiteral("YYYY-MM-DD"));
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    // The default button, so Enter in the window starts a search; each field's returnPressed is
    // also connected below.
    cmdSearch->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    txtFound = new ChatPaneWidget(Qt::black, Qt::white, this);
    txtFound->setObjectName(QStringLiteral("txtFound"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Words:"), txtWords);
    form->addRow(QStringLiteral("&User:"), txtUser);
    auto* dates = new QHBoxLayout;
    dates->addWidget(txtSince);
    dates->addWidget(new QLabel(QStringLiteral("until"), this));
    dates->addWidget(txtUntil);
    // A label of a row of fields has no buddy of its own: it is given the first date.
    auto* sinceLabel = new QLabel(QStringLiteral("S&ince:"), this);
    sinceLabel->setBuddy(txtSince);
    form->addRow(sinceLabel, dates);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(txtFound, 1);
    layout->addLayout(buttons);

    connect(cmdSearch, &QPushButton::clicked, this, &HistoryWindow::cmdSearch_Click);
    // Close only hides, so the window and its fields are kept for the next ShowHistory.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);
    for (QLineEdit* field : {txtWords, txtUser, txtSince, txtUntil}) {
        connect(field, &QLineEdit::returnPressed, this, &HistoryWindow::cmdSearch_Click);
    }
}

void HistoryWindow::ShowHistory() {
    // A minimised window is restored first, since show alone would leave it minimised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    txtWords->setFocus();
}

void HistoryWindow::cmdSearch_Click() {
    const auto read = ReadSearchForm(
        {txtWords->text(), txtUser->text(), txtSince->text(), txtUntil->text()});
    // ReadSearchForm gives either a problem text or a query. A problem is shown, and no search
    // starts.
    if (const QString* problem = std::get_if<QString>(&read)) {
        lblStatus->setText(*problem);
        emit Answered();
        return;
    }
    // Numbered before the search starts, so a later click makes this answer stale.
    const quint64 asked = ++asked_;
    lblStatus->setText(QStringLiteral("Searching..."));
    keeper_.Search(std::get<HistoryQuery>(read), this,
                   [this, asked](const HistoryKeeper::SearchAnswer& answer) {
                       if (asked != asked_) return;
                       // The old lines stay until the answer comes, and are cleared even when the
                       // answer is a problem.
                       txtFound->ReplaceAll({});
                       if (!answer.problem.isEmpty()) {
                           lblStatus->setText(answer.problem);
                           emit Answered();
                           return;
                       }
                       for (const FoundLine& line : answer.lines) {
                           const std::vector<PaneRun> runs = FoundLineRuns(line);
                           for (size_t i = 0; i < runs.size(); ++i) {
                               // Only a line's last run ends with CrLf, so each found line takes
                               // one line of the pane however many colours it has.
                               const bool last = i + 1 == runs.size();
                               txtFound->AppendRun(last ? runs[i].text + kCrLf : runs[i].text,
                                                   runs[i].colour);
                           }
                       }
                       lblStatus->setText(FoundCountText(answer.lines.size()));
                       emit Answered();
                   });
}

}  // namespace zarivok
