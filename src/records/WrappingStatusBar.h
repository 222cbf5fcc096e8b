#pragma once

#include <QStatusBar>

// A status bar whose message wraps onto as many lines as the bar's width needs, the bar growing
// to show them all, where a plain status bar cuts a long message at its right edge.
class WrappingStatusBar : public QStatusBar
{
public:
    explicit WrappingStatusBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect messageRect() const;
    void fitHeight();
};
