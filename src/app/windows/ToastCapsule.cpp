/*
 * Shows a text on a painted capsule and fades it through an opacity effect on the whole label.
 * showToast decides between fading in, fading out and merely swapping the text; m_leaving records
 * that a fade-out is under way, and the animation's finished handler reads it.
 */
#include "app/windows/ToastCapsule.h"

#include "app/pets/DisplayText.h"
#include "app/windows/AppStyle.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace pomelet {

namespace {

// Toasts are the controller's own texts, but some carry a partner's words.
constexpr int shownLimit = 300;

} // namespace

ToastCapsule::ToastCapsule(QWidget *parent) : QLabel(parent)
{
    QFont font = AppStyle::caption();
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setContentsMargins(8, 3, 8, 3);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Both directions share one animation, so only the flag tells a finished fade-out, which must
    // hide the label, from a finished fade-in.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_leaving)
            hide();
    });
    hide();
}

void ToastCapsule::showToast(const std::optional<QString> &toast)
{
    if (!toast) {
        if (!isHidden() && !m_leaving) {
            m_leaving = true;
            fadeTo(0);
        }
        return;
    }
    setText(DisplayText::cut(*toast, shownLimit));
    // This must be read before the flag is cleared and show() is called, since both change the
    // answer.
    const bool wasLeaving = m_leaving || isHidden();
    m_leaving = false;
    show();
    if (wasLeaving)
        fadeTo(1);
}

void ToastCapsule::fadeTo(double opacity)
{
    m_fade->stop();
    // Starting from the current opacity avoids a jump: a toast arriving when a fade-out has
    // reached 0.4 climbs from 0.4 to 1.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

void ToastCapsule::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLabel opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect());
        const double radius = area.height() / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(area, radius, radius);
        painter.fillPath(capsule, AppStyle::withOpacity(AppStyle::accent(), 0.18));
    }
    QLabel::paintEvent(event);
}

} // namespace pomelet
