// The buttons of a Pet Studio colour row: a round swatch of one fixed colour, ringed thick
// while it is the slot's colour, and the well that shows the slot's colour and opens the
// colour dialog.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace pomelet {

class SwatchButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SwatchButton(const QColor &colour, QWidget *parent = nullptr);

    const QColor &colour() const { return m_colour; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    bool m_current = false;
};

class ColourWell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ColourWell(QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    const QColor &colour() const { return m_colour; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

} // namespace pomelet
