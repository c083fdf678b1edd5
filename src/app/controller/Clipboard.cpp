/*
 * Hands out a Clipboard that writes text to Qt's application clipboard, and does nothing when Qt
 * returns no clipboard object.
 */
#include "app/controller/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pomelet {

namespace {

class SystemClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
    }
};

} // namespace

std::unique_ptr<Clipboard> Clipboard::system()
{
    return std::make_unique<SystemClipboard>();
}

} // namespace pomelet
