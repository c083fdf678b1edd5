// The window under the tray icon: a frameless tool window that holds the menu content, opens
// next to the icon (or the cursor) and hides as soon as it loses the focus, like a panel.
// Not a Qt::Popup: its pointer and keyboard grab would fight file dialogs and input methods.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace pomelet {

class PopupHost : public QWidget
{
    Q_OBJECT

public:
    explicit PopupHost(QWidget *parent = nullptr);

    // Takes ownership of the content; replaces any earlier one.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Shows the popup placed by the icon geometry (or the cursor), or hides it when it is
    // shown. A click on the tray icon first takes the focus away, which hides the popup; a
    // toggle right after such a hide therefore keeps it closed instead of reopening it.
    void toggle(const std::optional<QRect> &iconGeometry);
    void showNear(const std::optional<QRect> &iconGeometry);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followFocus(QWindow *focused);

    QWidget *m_content = nullptr;
    QElapsedTimer m_hiddenByFocusLoss;
};

} // namespace pomelet
