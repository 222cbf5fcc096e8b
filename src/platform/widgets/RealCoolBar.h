#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QHBoxLayout;

// The band that holds the main window's tool bar. Its background picture is tiled behind the
// bands, with the picture's transparent colour shown in the bar's own colour.
class TRealCoolBar : public QWidget
{
    Q_OBJECT

public:
    explicit TRealCoolBar(QWidget *parent = nullptr);

    const QImage &Bitmap() const { return m_bitmap; }
    // Copies the picture and repaints the bar.
    void setBitmap(const QImage &picture);

    // The bar's colour (its palette's window colour).
    QColor Color() const;

    // Adds a band carrying `control`, after the bands already there.
    void addBand(QWidget *control);

    // The colour of the picture that shows in the bar's colour: the colour of its bottom-left
    // pixel.
    static QColor transparentColorOf(const QImage &picture);
    // `picture` with every pixel of its transparent colour replaced by `color`.
    static QImage replaceTransparent(const QImage &picture, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_bitmap;
    QHBoxLayout *m_bands;
};

// The main window's cool bar picture, drawn here so the program carries no image files: a soft
// diagonal weave whose background is the transparent colour.
QImage MainCoolBarPicture();
