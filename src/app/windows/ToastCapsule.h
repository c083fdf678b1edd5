// The header's short-lived confirmation: the toast text on a capsule of the accent colour at
// 18 % opacity. It fades in when a toast appears and out when it is cleared (0.2 s, ease in and
// out); a new text while it shows replaces the text without the capsule leaving.
#pragma once

#include <QLabel>
#include <QString>

#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace pomelet {

class ToastCapsule : public QLabel
{
    Q_OBJECT

public:
    static constexpr int fadeMs = 200;

    explicit ToastCapsule(QWidget *parent = nullptr);

    // None fades the capsule out, then hides it.
    void showToast(const std::optional<QString> &toast);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fadeTo(double opacity);

    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    bool m_leaving = false;
};

} // namespace pomelet
