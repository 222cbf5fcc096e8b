/*
 * Draws the status message itself with word wrap and keeps the bar's minimum height equal to the
 * wrapped text's height plus margins. A message change refits and repaints, and a resize refits
 * because a new width can change the number of lines; an empty message returns the bar to its base
 * painting and no minimum height.
 */
#include "records/WrappingStatusBar.h"

#include <QPainter>

namespace {

// The message's inset, as a plain status bar has it.
constexpr int kSideMargin = 6;
constexpr int kTopMargin = 2;

} // namespace

WrappingStatusBar::WrappingStatusBar(QWidget *parent) : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, [this] {
        fitHeight();
        update();
    });
}

QRect WrappingStatusBar::messageRect() const
{
    return rect().adjusted(kSideMargin, kTopMargin, -kSideMargin, -kTopMargin);
}

void WrappingStatusBar::fitHeight()
{
    const QString message = currentMessage();
    if (message.isEmpty()) {
        setMinimumHeight(0);
        return;
    }
    // Before layout the bar can have zero width; at least 1 keeps the wrap measurement valid.
    const int width = std::max(1, messageRect().width());
    const int lines
        = fontMetrics().boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, message).height();
    // The bounding height is in pixels, not a line count: two lines of 15 pixels give 30 + 2 * 2 =
    // 34.
    setMinimumHeight(lines + 2 * kTopMargin);
}

void WrappingStatusBar::paintEvent(QPaintEvent *event)
{
    const QString message = currentMessage();
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().windowText().color());
    painter.drawText(messageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap,
                     message);
}

void WrappingStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    fitHeight();
}
