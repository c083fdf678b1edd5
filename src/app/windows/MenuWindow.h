// The plain "Pomelet" window that shows the menu content when the running program is opened
// again (a second launch, the tray menu's Open, or no tray at all): a titled window with only a
// close button, sized by its content, centred on the screen the first time. Closing hides it;
// the same window comes back next time.
#pragma once

#include <QWidget>

namespace pomelet {

class MenuWindow : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the content.
    explicit MenuWindow(QWidget *content, QWidget *parent = nullptr);

    // Shows it (centred on the first call), raises it and gives it the focus.
    void present();

private:
    bool m_placed = false;
};

} // namespace pomelet
