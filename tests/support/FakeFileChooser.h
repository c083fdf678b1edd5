// A file chooser that answers the path the test set (none: the user cancelled) and keeps the
// messages it was shown.
#pragma once

#include "app/controller/FileChooser.h"

#include <QStringList>

namespace pomelet::test {

class FakeFileChooser final : public FileChooser
{
public:
    std::optional<QString> choosePicture(const QString &message) override
    {
        messages.append(message);
        return answer;
    }
    std::optional<QString> answer;
    QStringList messages;
};

} // namespace pomelet::test
