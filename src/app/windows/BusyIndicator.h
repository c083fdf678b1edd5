// A small circular activity indicator: an arc that turns while the widget is visible (no timer
// runs while it is hidden).
#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace pomelet {

class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 14;

    explicit BusyIndicator(QWidget *parent = nullptr);

    bool isSpinning() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_angle = 0;
};

} // namespace pomelet
