// The banners' background: a rounded rectangle (radius 8) in one fill colour behind content
// inset by 8 on every side.
#pragma once

#include <QColor>
#include <QWidget>

namespace pomelet {

class RoundedPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int inset = 8;
    static constexpr double cornerRadius = 8;

    explicit RoundedPanel(QColor fill, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};

} // namespace pomelet
