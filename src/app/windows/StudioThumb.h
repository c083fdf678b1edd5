// A clickable square picture of a whole pet, as one of the Pet Studio's choices: the picture
// stretched to the square without smoothing over a faint rounded backing, darker and ringed
// in the accent colour while selected. Without a picture the square stays clear.
#pragma once

#include <QAbstractButton>
#include <QImage>

namespace pomelet {

class StudioThumb : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StudioThumb(int side, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    QImage m_image;
    bool m_selected = false;
};

} // namespace pomelet
