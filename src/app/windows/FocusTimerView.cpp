/*
 * Shows either a countdown with a Stop button or a row of start buttons, depending on the model's
 * timer. Both rows are built once and refresh switches between them. The buttons only call the
 * model; the view changes when the model signals a new timer or a new time, and it keeps no timer
 * state of its own.
 */
#include "app/windows/FocusTimerView.h"

#include "app/controller/AppModel.h"
#include "app/windows/AppStyle.h"
#include "app/windows/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace pomelet {

namespace {

constexpr int symbolSize = 16;

// Enlarges the font in whichever unit it is set, as the size in the other unit reads as -1.
// Fixed-width digits keep the text from shifting as the time counts down.
QFont remainingFont()
{
    QFont font = AppStyle::monospaced();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.4);
    else if (font.pixelSize() > 0)
        font.setPixelSize(int(font.pixelSize() * 1.4));
    font.setWeight(QFont::DemiBold);
    return font;
}

QHBoxLayout *plainRow(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

FocusTimerView::FocusTimerView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = plainRow(this);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(Icons::symbol(QStringLiteral("timer")).pixmap(symbolSize, symbolSize));
    row->addWidget(symbol);
    // Both rows must exist before refresh() runs at the end of the constructor, because it uses
    // their widgets without checking for null.
    m_running = runningRow();
    m_idle = idleRow();
    row->addWidget(m_running, 1);
    row->addWidget(m_idle, 1);

    connect(&m_model, &AppModel::timerChanged, this, &FocusTimerView::refresh);
    connect(&m_model, &AppModel::nowChanged, this, &FocusTimerView::refresh);
    // Neither signal has fired yet, so this call sets the first state; without it both rows would
    // show at once.
    refresh();
}

bool FocusTimerView::showsRunningTimer() const
{
    // isHidden() reports what refresh chose for this row. isVisible() would also be false while
    // the window around it is not shown.
    return !m_running->isHidden();
}

QWidget *FocusTimerView::runningRow()
{
    auto *widget = new QWidget(this);
    auto *row = plainRow(widget);
    m_remaining = new QLabel(widget);
    m_remaining->setObjectName(QStringLiteral("timerRemaining"));
    m_remaining->setFont(remainingFont());
    row->addWidget(m_remaining);
    m_progress = new QProgressBar(widget);
    m_progress->setObjectName(QStringLiteral("timerProgress"));
    m_progress->setRange(0, progressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(progressWidth);
    row->addWidget(m_progress);
    row->addStretch(1);
    auto *stop = new QPushButton(QStringLiteral("Stop"), widget);
    stop->setObjectName(QStringLiteral("stopTimer"));
    connect(stop, &QPushButton::clicked, this, [this] { m_model.stopTimer(); });
    row->addWidget(stop);
    return widget;
}

QWidget *FocusTimerView::idleRow()
{
    auto *widget = new QWidget(this);
    auto *row = plainRow(widget);
    auto *title = new QLabel(QStringLiteral("Focus together"), widget);
    title->setFont(AppStyle::callout());
    row->addWidget(title);
    row->addStretch(1);
    for (const std::int64_t seconds : FocusTimer::presetDurations) {
        // Presets are in seconds, but startTimer takes minutes. A preset of 1500 seconds gives a
        // "25 min" button that calls startTimer(25), while its object name keeps the seconds:
        // "startTimer1500".
        const std::int64_t minutes = seconds / 60;
        auto *start = new QPushButton(QString::number(minutes) + QStringLiteral(" min"), widget);
        start->setObjectName(QStringLiteral("startTimer") + QString::number(seconds));
        // minutes is captured by value, so each button keeps its own duration after the loop ends.
        connect(start, &QPushButton::clicked, this,
                [this, minutes] { m_model.startTimer(minutes); });
        row->addWidget(start);
    }
    return widget;
}

void FocusTimerView::refresh()
{
    const FocusTimer &timer = m_model.timer();
    // Read once, so that the running check, the text and the bar all describe the same moment.
    const TimePoint now = m_model.now();
    const bool running = timer.isRunning(now);
    m_running->setVisible(running);
    m_idle->setVisible(!running);
    // The countdown widgets keep their last values while hidden; the next refresh with a running
    // timer overwrites them.
    if (!running)
        return;
    m_remaining->setText(QString::fromStdString(timer.remainingString(now)));
    // Keeps the value within the bar's range of 0 to progressSteps, since QProgressBar ignores a
    // value outside its range.
    const double share = std::clamp(timer.progress(now), 0.0, 1.0);
    // Rounds to the nearest step instead of cutting off: on a bar of 100 steps, a share of 0.256
    // would show as 26.
    m_progress->setValue(int(std::lround(share * progressSteps)));
}

} // namespace pomelet
