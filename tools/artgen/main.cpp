// pomelet-artgen: draws the application's pet art, presets and built-in sticker packs.
//
//   pomelet-artgen write [FOLDER]                  writes resources (default: the source tree's)
//   pomelet-artgen contact-sheet [FILE] [FOLDER]   renders a review image of written resources
#include "artgen/ContactSheet.h"
#include "artgen/ResourceWriter.h"

#include "support/BuildInfo.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

using namespace pomelet;

// Runs one sub-command; returns 0 on success, 1 when writing or rendering fails and 2 for a
// missing or unknown command.
int main(int argc, char **argv)
{
    // Has to come before the QGuiApplication constructor, which picks the platform plugin.
    // Offscreen lets the drawing run without a display; a value already in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // value() gives an empty string for a missing argument, so a bare call falls through to the
    // usage text.
    const QString command = args.value(0);
    const QString sourceResources = QString::fromUtf8(BuildInfo::sourceResources);
    QString error;
    if (command == QLatin1String("write")) {
        const QString root = args.value(1, sourceResources);
        if (!artgen::ResourceWriter::writeAll(root, error)) {
            std::fprintf(stderr, "pomelet-artgen: cannot write %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("contact-sheet")) {
        // The default lands beside the resources folder: cleanPath folds
        // "/src/resources/../build/contact-sheet.png" into "/src/build/contact-sheet.png".
        const QString output =
            args.value(1, QDir(sourceResources).absoluteFilePath("../build/contact-sheet.png"));
        const QString root = args.value(2, sourceResources);
        if (!artgen::ContactSheet::render(root, QDir::cleanPath(output), error)) {
            std::fprintf(stderr, "pomelet-artgen: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(QDir::cleanPath(output)));
        return 0;
    }
    std::fprintf(stderr, "usage: pomelet-artgen write [FOLDER]\n"
                         "       pomelet-artgen contact-sheet [FILE] [FOLDER]\n");
    return 2;
}
