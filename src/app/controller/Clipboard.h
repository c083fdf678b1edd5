// The desktop's clipboard as the controller and its windows write to it; tests keep the text.
#pragma once

#include <QString>

#include <memory>

namespace pomelet {

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's whole content with the plain text.
    virtual void setText(const QString &text) = 0;

    static std::unique_ptr<Clipboard> system();
};

} // namespace pomelet
