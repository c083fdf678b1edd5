// A text that wraps to the width it is given: at word boundaries, and inside a word only when
// the word alone is wider than the line, so a long text from outside (a server's error, a
// partner's name) can never widen the menu's fixed column. Its height follows its width.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QTextLayout;

namespace pomelet {

class WrappingLabel : public QWidget
{
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // Without a colour the palette's window text is used.
    void setColour(std::optional<QColor> colour);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The number of lines at the current width.
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Lays the text out at the width; returns the height used.
    int layOut(QTextLayout &layout, int width) const;

    QString m_text;
    std::optional<QColor> m_colour;
};

} // namespace pomelet
