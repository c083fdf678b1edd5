// The menu's banner for a software update on offer: "Pomelet <version> is ready" with a button
// that installs it ("Restart to update" once downloaded, else "Update…"). It follows the
// Updater's `pending` and is hidden, taking no room, while nothing is on offer.
#pragma once

#include "app/windows/RoundedPanel.h"

class QLabel;
class QPushButton;

namespace pomelet {

class Updater;

class UpdateBanner : public RoundedPanel
{
    Q_OBJECT

public:
    // The updater must outlive the banner.
    explicit UpdateBanner(Updater &updater, QWidget *parent = nullptr);

    QLabel *message() const { return m_message; }
    QPushButton *button() const { return m_button; }

private:
    void refresh();

    Updater &m_updater;
    QLabel *m_message = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace pomelet
