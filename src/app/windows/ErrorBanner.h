// The menu's banner for the controller's error message: a warning symbol, the message wrapped
// over as many lines as it needs and a close button at the top right. A message from outside
// is shown cut to a bounded length (the whole text stays in the tooltip), so a huge server
// answer cannot grow the menu past the screen.
#pragma once

#include "app/windows/RoundedPanel.h"

#include <QString>

class QToolButton;

namespace pomelet {

class WrappingLabel;

class ErrorBanner : public RoundedPanel
{
    Q_OBJECT

public:
    // In user-perceived characters.
    static constexpr int shownLimit = 300;

    explicit ErrorBanner(QWidget *parent = nullptr);

    void setText(const QString &text);
    // The text as shown (possibly cut).
    QString shownText() const;
    QToolButton *closeButton() const { return m_close; }

Q_SIGNALS:
    // The close button was clicked.
    void dismissRequested();

private:
    WrappingLabel *m_text = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace pomelet
