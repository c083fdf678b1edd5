/*
 * Turns a comma-separated text into a list of planned windows and then opens them. plan decides
 * content and position without touching any widget, while open creates, places, shows and logs the
 * windows. The content itself comes from the caller's make function, so this code does not depend
 * on the views.
 */
#include "app/windows/DevWindows.h"

#include "support/Log.h"

#include <QStringList>
#include <QVBoxLayout>

namespace pomelet::DevWindows {

namespace {

QString trimmedOfSpacesAndTabs(const QString &text)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The comparison is case-sensitive: "Menu" gives no content.
std::optional<Content> contentNamed(const QString &piece)
{
    if (piece == QLatin1String("menu"))
        return Content::Menu;
    if (piece == QLatin1String("studio"))
        return Content::Studio;
    if (piece == QLatin1String("settings"))
        return Content::Settings;
    return std::nullopt;
}

} // namespace

std::vector<Planned> plan(const std::optional<QString> &value,
                          const std::optional<QRect> &visibleFrame)
{
    std::vector<Planned> windows;
    // An unset variable and an empty one both mean no windows.
    if (!value || value->isEmpty())
        return windows;
    const int top = visibleFrame ? visibleFrame->top() + 40 : 40;
    const QStringList pieces = value->split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString piece = trimmedOfSpacesAndTabs(pieces[i]);
        // The index counts unknown pieces too: in "menu,foo,studio" the menu is at x = 80 and the
        // studio at 160. In "menu,,studio" the empty piece is gone before counting, so the studio
        // is at 120.
        if (const auto content = contentNamed(piece))
            windows.push_back({*content, piece, QPoint(80 + 40 * int(i), top)});
    }
    return windows;
}

QString title(const QString &piece)
{
    return QStringLiteral("Pomelet dev: ") + piece;
}

QString logLine(const QString &piece, WId windowNumber)
{
    return QStringLiteral("dev window ") + piece + QStringLiteral(": id ") +
           QString::number(quint64(windowNumber));
}

std::vector<std::unique_ptr<QWidget>> open(const std::vector<Planned> &windows,
                                           const std::function<QWidget *(Content)> &make)
{
    std::vector<std::unique_ptr<QWidget>> opened;
    for (const Planned &planned : windows) {
        auto window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // addWidget makes the window the parent of the content, so the two are deleted together.
        // If make returns null, the window still opens, but empty.
        if (QWidget *content = make(planned.content))
            layout->addWidget(content);
        window->setWindowTitle(title(planned.piece));
        // Has to be set before show(), which is when Qt looks at it.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->move(planned.topLeft);
        window->show();
        // winId() creates the native window if there is none yet, so the log line always carries a
        // real id.
        Log::info(logLine(planned.piece, window->winId()).toStdString());
        opened.push_back(std::move(window));
    }
    return opened;
}

} // namespace pomelet::DevWindows
