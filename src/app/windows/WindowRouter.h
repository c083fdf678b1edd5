// One window per window id ("studio", "settings"): built by its factory on the first open and
// reused afterwards (closing only hides it, so the user's edits stay); opening shows it,
// raises it and gives it the focus. Windows deleted elsewhere are built again on next open.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace pomelet {

class WindowRouter : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<QWidget>()>;

    explicit WindowRouter(QObject *parent = nullptr);
    ~WindowRouter() override;

    // Replaces an earlier factory of the same id; an open window stays as it is.
    void add(const QString &id, Factory factory);

    // The window, or null for an id without a factory (or a factory that made none).
    QWidget *open(const QString &id);
    // The window if it has been built, else null.
    QWidget *window(const QString &id) const;

Q_SIGNALS:
    // A window was built; the shell hooks up what every window needs (the taskbar entry).
    void windowCreated(const QString &id, QWidget *window);

private:
    struct Route
    {
        Factory factory;
        QPointer<QWidget> window;
    };
    std::map<QString, Route> m_routes;
};

} // namespace pomelet
