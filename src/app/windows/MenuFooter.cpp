/*
 * Builds the pet switch above a row of flat buttons and wires them in two ways. The switch talks
 * to the controller in both directions, while the buttons only emit signals and leave opening
 * windows or quitting to whoever listens.
 */
#include "app/windows/MenuFooter.h"

#include "app/controller/AppModel.h"
#include "app/windows/AppStyle.h"
#include "app/windows/Icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace pomelet {

namespace {

// An empty symbol leaves the tool button in its default style, which shows the text when there is
// no icon.
QToolButton *borderless(const QString &text, const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(text);
    if (!symbol.isEmpty()) {
        button->setIcon(Icons::symbol(symbol));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

} // namespace

MenuFooter::MenuFooter(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_showPet = new QCheckBox(QStringLiteral("Show pet on screen"), this);
    m_showPet->setFont(AppStyle::callout());
    m_showPet->setChecked(m_model.showPet());
    column->addWidget(m_showPet);
    // The clicked signal comes from the user alone, not from setChecked, so writing the
    // controller's value back below cannot loop into another setShowPet.
    connect(m_showPet, &QCheckBox::clicked, &m_model, &AppModel::setShowPet);
    connect(&m_model, &AppModel::showPetChanged, this,
            [this] { m_showPet->setChecked(m_model.showPet()); });

    auto *buttons = new QHBoxLayout;
    m_studio = borderless(QStringLiteral("Pet Studio"), QStringLiteral("paintpalette"), this);
    m_settings = borderless(QStringLiteral("Settings"), QStringLiteral("gearshape"), this);
    m_quit = borderless(QStringLiteral("Quit"), QString(), this);
    buttons->addWidget(m_studio);
    buttons->addWidget(m_settings);
    // The stretch takes up the spare width, which keeps Quit at the right edge and the other two
    // at the left.
    buttons->addStretch(1);
    buttons->addWidget(m_quit);
    column->addLayout(buttons);
    connect(m_studio, &QToolButton::clicked, this,
            [this] { Q_EMIT windowRequested(QStringLiteral("studio")); });
    connect(m_settings, &QToolButton::clicked, this,
            [this] { Q_EMIT windowRequested(QStringLiteral("settings")); });
    connect(m_quit, &QToolButton::clicked, this, &MenuFooter::quitRequested);
}

} // namespace pomelet
