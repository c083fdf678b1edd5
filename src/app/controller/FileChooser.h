// Asks the user for one picture file. The system chooser is a modal file dialog limited to PNG
// and GIF files; tests hand in a path (or none) instead. Main thread only.
#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace pomelet {

class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The chosen file's path; none when the user cancelled. Returns once the dialog is closed.
    virtual std::optional<QString> choosePicture(const QString &message) = 0;

    static std::unique_ptr<FileChooser> system();
};

} // namespace pomelet
