// The menu's row for the couple's shared focus timer. While the timer runs (its end lies after
// the controller's `now`) it shows the time left, a bar of the elapsed share and "Stop";
// otherwise "Focus together" and one start button per preset ("25 min", "50 min"). It reads
// only the controller's timer and clock, so a timer the partner starts or stops shows the same
// way; none of its buttons is ever disabled.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pomelet {

class AppModel;

class FocusTimerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int progressWidth = 90;
    static constexpr int progressSteps = 1000;

    // The controller must outlive the row.
    explicit FocusTimerView(AppModel &model, QWidget *parent = nullptr);

    bool showsRunningTimer() const;

private:
    QWidget *runningRow();
    QWidget *idleRow();
    void refresh();

    AppModel &m_model;
    QWidget *m_running = nullptr;
    QWidget *m_idle = nullptr;
    QLabel *m_remaining = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace pomelet
